// Test names from sentences.
#include "support/case_names.h"

#include <cctype>

namespace testing_support {

// Builds a test name from letters and digits alone; any other character only starts a new word, so
// "don't stop: x" gives "DonTStop".
std::string case_name(std::string_view sentence) {
  std::string name;
  bool word_start = true;
  for (const char c : sentence) {
    if (c == ':' || c == ';') break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name.push_back(word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return name;
}

}  // namespace testing_support
