#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace bench {

// Milliseconds on the performance counter since the object was made (or restarted).
//
//   Stopwatch watch;
//   work();
//   double ms = watch.ms();
class Stopwatch {
public:
  Stopwatch() { restart(); }
  void restart() { QueryPerformanceCounter(&start); }
  double ms() const {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
  }

private:
  LARGE_INTEGER start;
};

// The median, least and greatest of a set of measurements.
struct Spread {
  double median = 0;
  double least = 0;
  double most = 0;
};

inline Spread spreadOf(std::vector<double> values) {
  Spread spread;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  spread.least = values.front();
  spread.most = values.back();
  return spread;
}

}  // namespace bench
