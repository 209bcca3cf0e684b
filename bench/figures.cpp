// The figures of the run and their table.
#include "figures.h"

#include <cstdio>

namespace bench {
namespace {

// The one list behind all functions here, created on first use. Its order is the order of the
// table's rows.
std::vector<Figure>& all() {
  static std::vector<Figure> list;
  return list;
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace

void add_figure(Figure figure) { all().push_back(std::move(figure)); }

const std::vector<Figure>& figures() { return all(); }

std::string figure_table() {
  std::string out = "| figure | measured | ratio | target | met |\n|---|---|---|---|---|\n";
  for (const Figure& f : all()) {
    const bool has_target = f.target > 0;
    out += "| " + f.what + " | " + f.measured + " | " + fixed(f.ratio, 2) + " x | " +
           (has_target ? (f.at_least ? ">= " : "<= ") + fixed(f.target, 1) + " x"
                       : std::string("-")) +
           " | " +
           (!has_target ? "-"
            : f.met()   ? "yes"
                        : "**no**") +
           " |\n";
  }
  return out;
}

}  // namespace bench
