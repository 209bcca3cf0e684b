/*
 * Gives elapsed steady-clock time in fractional milliseconds and reduces samples to their median,
 * which needs at least one sample.
 */
#pragma once
// Wall-clock helpers the benchmarks share.

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
