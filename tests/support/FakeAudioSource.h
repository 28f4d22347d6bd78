#pragma once

#include <cstdint>

// What the stand-in plug-in delivers (tests/tools/host/FakeAudioSource.cpp), for its test
// (Flac2WavTest) to compare with.
namespace testsupport::fake {

// 40 seconds of 44,100 Hz 16-bit stereo and one frame: enough for progress lines.
constexpr uint64_t kLength = 40 * 176400 + 4;
constexpr uint32_t kMostPerRead = 10000;

// Byte `at` of the PCM; 251 is prime, so a byte out of place shows.
inline uint8_t patternByte(uint64_t at) {
  return uint8_t(at % 251);
}

}  // namespace testsupport::fake
