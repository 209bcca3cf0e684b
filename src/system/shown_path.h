#pragma once
// Paths as the user is shown them: in the system's own separators whatever form the
// configuration or the command line gave them in, as given or made whole.

#include <string>
#include <string_view>

namespace sys {

// The folder separator the system writes ("\" on Windows, "/" on Unix).
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A host path with every separator the system reads written as its own: on Windows
// "C:/LEAGUE/" is "C:\LEAGUE\"; on Unix a path is as given ("\" is no separator there).
std::string own_separators(std::string_view host_path);

// A name in a folder (a host path, as given or whole), joined by the system's own
// separator and with the folder's separators made the system's: "data\TEAMS.DBR" on
// Windows. An empty folder gives the name alone.
std::string in_folder(std::string_view folder, std::string_view name);

// A folder (or a file in it, when a name is given) of a host path: absolute, without
// "." and "..", with one separator of the system's between names ("C:\LEAGUE\CHARTER.DBR",
// "/home/league/DATA/CHARTER.DBR"). A path that cannot be made whole is shown as given.
std::string shown_path(std::string_view host_path, std::string_view name = {});

// The same for a folder, ended with the separator as folders are named in the texts
// ("C:\LEAGUE\BACKUP\", "/home/league/DATA/BACKUP/").
std::string shown_folder(std::string_view host_path, std::string_view name = {});

}  // namespace sys
