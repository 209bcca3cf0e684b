// Host paths made whole for showing.

#include "system/shown_path.h"

#include <filesystem>
#include <system_error>

namespace sys {
namespace {

namespace fs = std::filesystem;

// The bytes are taken as UTF-8; a path built from plain char would be read in the system's code
// page on Windows.
fs::path as_path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string as_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::string own_separators(std::string_view host_path) {
  std::string text(host_path);
#if defined(_WIN32)
  for (char& c : text)
    if (c == '/') c = kSeparator;
#endif
  return text;
}

std::string in_folder(std::string_view folder, std::string_view name) {
  std::string path = own_separators(folder);
  // The separators are already the system's own here, so one comparison is enough: on Windows
  // "data/" has become "data\" and gets no second separator.
  if (!path.empty() && path.back() != kSeparator) path += kSeparator;
  return path + std::string(name);
}

std::string shown_path(std::string_view host_path, std::string_view name) {
  std::error_code ignored;
  fs::path path = fs::absolute(as_path(host_path), ignored);
  if (path.empty()) return std::string(host_path);
  path = path.lexically_normal();
  // A trailing separator leaves an empty last name, which parent_path drops: "/home/league/DATA/"
  // becomes "/home/league/DATA". A bare root has no relative path and stays whole.
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  if (!name.empty()) path /= as_path(name);
  return as_text(path.make_preferred());
}

std::string shown_folder(std::string_view host_path, std::string_view name) {
  std::string folder = shown_path(host_path, name);
  if (folder.empty() || folder.back() != kSeparator) folder += kSeparator;
  return folder;
}

}  // namespace sys
