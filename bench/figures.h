#pragma once
// The figures of a benchmark run: each a ratio of two things measured side by side in
// the same run, with its target. The benchmarks add them; main prints the table.

#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string what;      // what is compared
  std::string measured;  // the two measurements, as text ("812 B vs 640 B")
  double ratio = 0;
  double target = 0;  // the ratio must be at most this (at_least: at least this); 0: none
  bool at_least = false;
  bool met() const { return at_least ? ratio >= target : ratio <= target; }
};

void add_figure(Figure figure);
const std::vector<Figure>& figures();

// The figures as a Markdown table.
std::string figure_table();

}  // namespace bench
