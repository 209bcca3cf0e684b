#pragma once
// UTF-8 texts of the program to the UTF-16 ones of the Windows calls, and back.

#include <string>
#include <string_view>

namespace sys::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace sys::win32
