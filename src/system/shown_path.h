#pragma once
// Paths as the user is shown them: whole, in the system's own separators, whatever form
// the configuration or the command line gave them in.

#include <string>
#include <string_view>

namespace sys {

// A folder (or a file in it, when a name is given) of a host path: absolute, without
// "." and "..", with one separator of the system's between names ("C:\LEAGUE\CHARTER.DBR",
// "/home/league/DATA/CHARTER.DBR"). A path that cannot be made whole is shown as given.
std::string shown_path(std::string_view host_path, std::string_view name = {});

// The same for a folder, ended with the separator as folders are named in the texts
// ("C:\LEAGUE\BACKUP\", "/home/league/DATA/BACKUP/").
std::string shown_folder(std::string_view host_path, std::string_view name = {});

}  // namespace sys
