#pragma once
// What every message box shares: its white-on-red (or white-on-black) double frame
// titled " Message ", and the prompt line under it.

#include <string_view>

namespace toolkit {

inline constexpr std::string_view kMessagePrompt = "[ Press any KEY to continue ]";
inline constexpr int kMessageWhite = 15;

// The box's background: black on a monochrome screen, red otherwise.
int message_background(int monochrome);

// Opens the box's frame around rows top..bottom, columns left..right.
void open_message_frame(int top, int left, int bottom, int right, int background);

}  // namespace toolkit
