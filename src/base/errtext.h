#pragma once
// The text of a numbered run-time error.

#include <string>
#include <string_view>

namespace base {

// "Error:", the number right-aligned in 3, then for 0..89 a blank and the message.
std::string ERRTEXT(int number);

// A path in at most `room` characters for a message: a path too long loses the start of
// its folder part ("..." stands for it), so that the file's name stays whole; only a name
// that alone does not fit loses its end.
std::string shortened_path(std::string_view path, std::size_t room);

}  // namespace base
