#pragma once
// Which help text a start on its own uses: the starting folder's KESTREL.DAT, else the
// one installed with the program.

#include <string>

namespace shell {

// The help file name for the shared state (the viewer adds ".DAT"): "KESTREL" when the
// starting folder has a KESTREL.DAT or nothing is installed, else the installed text's
// full path without ".DAT".
std::string help_file_name();

}  // namespace shell
