// The reindex of all files at capacity, headless, against the raw input and output it
// needs, measured in turn in the same run: every record file read a record at a time,
// every index file (all its entries) and deleted-record list written as the reindex
// writes them (a flushed new copy renamed over the old, the folder flushed), and the
// charter record written once per file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "capacity_data.h"
#include "db/specs.h"
#include "figures.h"
#include "timing.h"

namespace bench {
namespace {

// Writes a whole file as the reindex does: new copy, flushed, renamed, folder flushed.
void replace(const std::string& path, const std::string& bytes, bool durable) {
  const std::string temp = path + ".raw";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
  if (durable) fsync(fd);
  close(fd);
  rename(temp.c_str(), path.c_str());
  if (durable) {
    int dir = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
  }
}

// The same transfers with nothing else: no decoding, keys, sorting or screen.
double raw_io_ms(const CapacityFolder& folder, bool durable) {
  const std::string dir = folder.data_dir() + "/";
  const Clock::time_point t0 = Clock::now();
  int charter = open((dir + "CHARTER.DBR").c_str(), O_RDWR | O_CLOEXEC);
  const int charter_length = db::record_length(state::CHARTER);
  std::string charter_record(static_cast<std::size_t>(charter_length), ' ');
  if (pread(charter, charter_record.data(), charter_record.size(), 0) != charter_length) {
    throw std::runtime_error("the charter cannot be read");
  }
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    const db::FileTable& table = db::file_table(f);
    const std::string base = dir + std::string(table.name);
    int fd = open((base + ".DBR").c_str(), O_RDONLY | O_CLOEXEC);
    const auto length = static_cast<std::size_t>(db::record_length(f));
    std::string record(length, ' ');
    std::string deleted(2, '\0');
    for (off_t at = static_cast<off_t>(length);; at += static_cast<off_t>(length)) {
      if (pread(fd, record.data(), length, at) != static_cast<ssize_t>(length)) break;
      if (record.compare(0, 2, "*D") == 0) deleted.append(2, '\0');
    }
    close(fd);
    const int capacity = f == state::LEAGUE ? kLeagues : 65000 / table.entry_length;
    replace(base + ".DBI",
            std::string(static_cast<std::size_t>(capacity * table.entry_length), '\0'), durable);
    replace(base + ".DEL", deleted, durable);
    if (pwrite(charter, charter_record.data(), charter_record.size(), 0) != charter_length) {
      throw std::runtime_error("the charter cannot be written");
    }
  }
  close(charter);
  return ms_since(t0);
}

void BM_ReindexVsRawIo(benchmark::State& state) {
  CapacityFolder folder;
  std::vector<double> reindex;
  std::vector<double> raw;
  std::vector<double> raw_cached;
  reindex_ms(folder);  // the files in the page cache for every contender alike
  for (auto _ : state) {
    reindex.push_back(reindex_ms(folder));
    raw.push_back(raw_io_ms(folder, true));
    raw_cached.push_back(raw_io_ms(folder, false));
    state.SetIterationTime(reindex.back() / 1000);
  }
  // The raw runs left the index files zeroed: put the real ones back.
  reindex_ms(folder);
  const double a = median(reindex);
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", a, median(raw));
  add_figure(
      {"reindex of all files at capacity vs its raw file I/O (flushed as the reindex flushes)",
       measured, a / median(raw), 3, false});
  std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", a, median(raw_cached));
  add_figure({"(for scale) the same against the raw I/O without flushing", measured,
              a / median(raw_cached), 0, false});
}
BENCHMARK(BM_ReindexVsRawIo)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
