#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The kind of signal a bench file holds. Pure tones compress to very little and decode
// fast, so any fixed cost per chunk shows most against them; tones with noise decode at
// the bit rates of recorded music.
enum class Signal { kTones, kTonesWithNoise };

// A 16-bit stereo FLAC file that the bench made with libFLAC's encoder (level 5).
struct BenchFile {
  std::wstring path;
  std::string name;  // for the report, "44.1 kHz tones+noise"
  uint32_t rate = 0;
  uint64_t frames = 0;
  uint64_t bytes = 0;  // of the file

  double seconds() const { return double(frames) / rate; }
  double kilobitsPerSecond() const { return bytes * 8.0 / 1000.0 / seconds(); }
  // The DLL's target on this file, as a share of the direct path's speed: 0.97 where
  // nothing is converted (44.1 kHz), 0.92 where the rate is.
  double targetRatio() const { return rate == 44100 ? 0.97 : 0.92; }
};

// Writes `seconds` of the signal at `rate` to `path`. Throws std::runtime_error when the
// encoder or the file fails.
BenchFile makeBenchFile(const std::wstring& path, uint32_t rate, double seconds, Signal signal);

// Reads the file through once, so that every timed run finds it in the file cache.
// Throws std::runtime_error when it cannot be read.
void warmFileCache(const std::wstring& path);

}  // namespace bench
