#pragma once
// Test names for tables of cases written as sentences.

#include <string>
#include <string_view>

namespace testing_support {

// A case's test name: the words of its sentence up to its first colon or semicolon, run
// together, each with a capital ("a text, a number: ..." -> "ATextANumber").
std::string case_name(std::string_view sentence);

}  // namespace testing_support
