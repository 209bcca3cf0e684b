// Sorting a full index buffer: 1250 player entries of 52 bytes (65000 bytes), the whole
// entry as the key, as the reindex does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/block.h"

namespace {

constexpr int kEntryLength = 52;
constexpr int kEntries = 65000 / kEntryLength;

// Random and Sorted hold the same entries in a different order. SameName makes the first 50 bytes
// of every entry equal, so only the two record-number bytes tell entries apart.
enum class Layout { Random, Sorted, SameName };

// Player-like entries: last name, first name, blank padding, record number.
std::vector<std::uint8_t> player_index(Layout layout) {
  const std::array<std::string, 12> last = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN",
                                            "JONES", "GARCIA",  "MILLER",   "DAVIS",
                                            "LOPEZ", "WILSON",  "MOORE",    "TAYLOR"};
  const std::array<std::string, 10> first = {"ALEX",  "SAM",   "JORDAN", "TAYLOR", "CASEY",
                                             "JAMIE", "RILEY", "MORGAN", "AVERY",  "QUINN"};
  // The fixed seed gives every call the same names, so runs and layouts stay comparable.
  std::mt19937 rng(7);
  std::vector<std::string> entries;
  for (int n = 0; n < kEntries; ++n) {
    std::string key = layout == Layout::SameName
                          ? std::string("SMITH ALEX")
                          : last[rng() % last.size()] + " " + first[rng() % first.size()];
    key.resize(kEntryLength - 2, ' ');
    // Numbers run from 2 to 1251 and are stored low byte first: 1251 is 0x04E3, stored as E3 04.
    // In byte order record 256 (00 01) therefore comes before record 2 (02 00), so even SameName
    // does not start out sorted.
    const int record = n + 2;
    key += static_cast<char>(record & 0xFF);
    key += static_cast<char>(record >> 8);
    entries.push_back(key);
  }
  // std::string compares chars as unsigned, so record bytes from 0x80 up sort after the lower
  // ones.
  if (layout == Layout::Sorted) std::sort(entries.begin(), entries.end());
  std::vector<std::uint8_t> block;
  for (const auto& e : entries) block.insert(block.end(), e.begin(), e.end());
  return block;
}

void sort_index(benchmark::State& state, Layout layout) {
  const std::vector<std::uint8_t> unsorted = player_index(layout);
  std::vector<std::uint8_t> block(unsorted.size());
  for (auto _ : state) {
    state.PauseTiming();
    // The sort works in place: without a fresh copy, each iteration after the first would time
    // already sorted input. The pause keeps the copy out of the measured time.
    block = unsorted;
    state.ResumeTiming();
    base::SORTRECS(block, kEntryLength, 1, kEntryLength, kEntries);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65000);
}

void BM_SortRecsRandom(benchmark::State& state) { sort_index(state, Layout::Random); }
void BM_SortRecsSorted(benchmark::State& state) { sort_index(state, Layout::Sorted); }
void BM_SortRecsSameName(benchmark::State& state) { sort_index(state, Layout::SameName); }

BENCHMARK(BM_SortRecsRandom);
BENCHMARK(BM_SortRecsSorted);
BENCHMARK(BM_SortRecsSameName);

}  // namespace
