// DOS path texts to Unix paths: separators, drive letters and case-blind names.

#include "system/dos_path.h"

#include <algorithm>
#include <vector>

#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace sys {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

bool exists(const std::string& path) {
  struct stat st {};
  return sys::stat(path, &st) == 0;
}

// The name to use for component in directory dir ("" is the working directory):
// as typed when it exists, else the first entry matching it ignoring case.
std::string resolve_component(const std::string& dir, const std::string& component) {
  if (component.empty() || component == "." || component == "..") return component;
  const std::string typed = dir + component;
  if (exists(typed)) return component;
  std::vector<std::string> names;
  if (sys::list_dir(dir.empty() ? "." : dir, names) != 0) return component;
  if (std::find(names.begin(), names.end(), component) != names.end()) return component;
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (same_ignoring_case(name, component)) return name;
  }
  return component;
}

// The text up to the first NUL, with the drive letter dropped and "\" as "/".
std::string plain_text(std::string_view dos_path) {
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (dos_path.size() >= 2 && dos_path[1] == ':' && ascii_lower(dos_path[0]) >= 'a' &&
      ascii_lower(dos_path[0]) <= 'z') {
    dos_path.remove_prefix(2);
  }
  std::string text(dos_path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::string host_path(std::string_view dos_path) {
  const std::string text = plain_text(dos_path);
  // out holds the resolved directories so far, each with its "/".
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    const std::string component = text.substr(start, slash - start);
    out.append(resolve_component(out, component));
    if (slash == std::string::npos) return out;
    out.push_back('/');
    start = slash + 1;
  }
}

std::size_t last_separator(std::string_view host_path) { return host_path.rfind('/'); }

}  // namespace sys
