// kestrel-check on the data set at capacity, as a user runs it (the program started,
// every file read and judged, the whole JSON report written), against the reindex of the
// same folder in the same run: both read every record.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "capacity_data.h"
#include "db/specs.h"
#include "figures.h"
#include "support/run_program.h"
#include "timing.h"

namespace bench {
namespace {

// An age cut-off date, so that every player's league age is worked out and compared.
void set_cutoff(const CapacityFolder& folder) {
  const std::string path = folder.data_dir() + "/CHARTER.DBR";
  std::string charter = testing_support::read_file(path);
  const auto& cutoff = db::file_table(state::CHARTER).fields[db::field::kCharterAgeCutoff];
  charter.replace(static_cast<std::size_t>(cutoff.offset), 3, std::string{96, 7, 31});
  testing_support::write_file(path, charter);
}

double check_ms(const CapacityFolder& folder) {
  const Clock::time_point t0 = Clock::now();
  const testing_support::Outcome r = testing_support::run_program(CHECK_PROGRAM,
                                                                  {"--json", folder.data_dir()});
  const double ms = ms_since(t0);
  if (r.status != 0 && r.status != 1)
    std::fprintf(stderr, "kestrel-check failed: %s\n", r.err.c_str());
  return ms;
}

void BM_CheckVsReindex(benchmark::State& state) {
  CapacityFolder folder;
  set_cutoff(folder);
  std::vector<double> check;
  std::vector<double> reindex;
  reindex_ms(folder);  // the files in the page cache for both alike
  for (auto _ : state) {
    check.push_back(check_ms(folder));
    reindex.push_back(reindex_ms(folder));
    state.SetIterationTime(check.back() / 1000);
  }
  const double a = median(check);
  const double b = median(reindex);
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", a, b);
  add_figure(
      {"kestrel-check of all files at capacity (program start to JSON report) vs their reindex",
       measured, a / b, 1, false});
}
BENCHMARK(BM_CheckVsReindex)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
