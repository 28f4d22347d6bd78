#include "bench/BenchFiles.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "tests/support/FlacFileMaker.h"

namespace bench {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Two tones per channel and triangular noise of about 10 bits, from a fixed seed: about
// the bit rate of recorded music once encoded.
std::vector<int32_t> tonesWithNoise(uint32_t rate, uint64_t frames) {
  std::vector<int32_t> samples;
  samples.reserve(frames * 2);
  uint32_t seed = 0x2545F491u;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return int32_t(seed >> 21) - 1024;  // -1024 .. 1023
  };
  for (uint64_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    for (uint32_t c = 0; c < 2; ++c) {
      const double tones = 9000.0 * std::sin(2 * kPi * (220.0 + 110.0 * c) * t + 0.5 * c) +
                           5000.0 * std::sin(2 * kPi * (1250.0 + 340.0 * c) * t);
      const double value = std::round(tones) + noise() + noise();
      samples.push_back(int32_t(std::clamp(value, -32768.0, 32767.0)));
    }
  }
  return samples;
}

}  // namespace

BenchFile makeBenchFile(const std::wstring& path, uint32_t rate, double seconds, Signal signal) {
  BenchFile file;
  file.path = path;
  file.rate = rate;
  file.frames = uint64_t(std::llround(seconds * rate));
  char name[64];
  std::snprintf(name, sizeof name, "%g kHz %s", rate / 1000.0,
                signal == Signal::kTones ? "tones" : "tones+noise");
  file.name = name;
  testsupport::FlacFileMaker maker(rate, 2, 16, file.frames);
  if (signal == Signal::kTonesWithNoise) maker.withSamples(tonesWithNoise(rate, file.frames));
  file.bytes = maker.write(path).size;
  return file;
}

void warmFileCache(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a bench file");
  std::vector<char> buffer(1 << 20);
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(handle, buffer.data(), DWORD(buffer.size()), &got, nullptr)) && got > 0) {
  }
  CloseHandle(handle);
  if (!ok) throw std::runtime_error("cannot read a bench file");
}

}  // namespace bench
