#pragma once
// The online help viewer: a topic list and the text of the selected topic, over the
// help file (name + ".DAT") read whole into memory.

#include <string_view>

namespace help {

// Shows the help file from `topic` (out of range: topic 1) until Esc or a right click,
// then restores the screen and leaves the last selected topic in `topic`. A missing,
// unreadable or unusable file only rings the bell and changes nothing.
void HELPVIEW(std::string_view help_file, int& topic);

}  // namespace help
