#pragma once
// Which help text a start on its own uses: the starting folder's KESTREL.DAT, else the
// one installed with the program, passing over one the viewer cannot use.

#include <string>
#include <vector>

namespace shell {

// The help file name for the shared state (the viewer adds ".DAT"): "KESTREL" when the
// starting folder has a usable KESTREL.DAT or nothing usable is installed, else the
// installed text's full path without ".DAT".
std::string help_file_name();

// The first of the help file names (without ".DAT") whose file the viewer can show;
// "KESTREL" when none can.
std::string first_usable_help(const std::vector<std::string>& names);

}  // namespace shell
