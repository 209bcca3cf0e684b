#pragma once
// Running a built program for a test: its arguments, the text on its standard input,
// and what it wrote and how it ended.

#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

Outcome run_program(const char* program, const std::vector<std::string>& args,
                    const std::string& input = "");

}  // namespace testing_support
