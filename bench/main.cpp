// The benchmark runner: Google Benchmark's own output, then the table of ratios. With
// --figures=FILE the table also goes into FILE; with --former=PATH the program built at
// PATH is measured beside this one wherever a benchmark can run both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"
#include "pty_session.h"

int main(int argc, char** argv) {
  std::string figures_file;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--figures=", 10) == 0) {
      figures_file = argv[i] + 10;
    } else if (std::strncmp(argv[i], "--former=", 9) == 0) {
      bench::set_former_binary(argv[i] + 9);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string table = bench::figure_table();
  std::printf("\n%s", table.c_str());
  if (!figures_file.empty()) std::ofstream(figures_file) << table;
  return 0;
}
