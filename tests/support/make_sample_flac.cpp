// Writes a FLAC file of sines (440 Hz on the first channel, 660 Hz on the second, ...),
// for trying the plug-in on a machine that has no FLAC file at hand.
//
// Usage: make_sample_flac out.flac [seconds] [rate] [channels] [bits]
//        (defaults: 5 seconds, 44100 Hz, 2 channels, 16 bits)
#include "tests/support/FlacFileMaker.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <string>

namespace {

constexpr int kUsage = 2;

int usage(const char* why) {
  std::fprintf(stderr,
               "make_sample_flac: %s\n"
               "usage: make_sample_flac out.flac [seconds] [rate] [channels] [bits]\n"
               "       (defaults: 5 seconds, 44100 Hz, 2 channels, 16 bits)\n",
               why);
  return kUsage;
}

// A whole number within [least, most], or false.
bool wholeNumber(const wchar_t* text, uint32_t least, uint32_t most, uint32_t& value) {
  wchar_t* end = nullptr;
  const unsigned long long read = std::wcstoull(text, &end, 10);
  if (end == text || *end != L'\0' || text[0] == L'-' || read < least || read > most) return false;
  value = uint32_t(read);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 6) return usage("expected an output file and up to four numbers");
  double seconds = 5;
  uint32_t rate = 44100, channels = 2, bits = 16;
  if (argc > 2) {
    wchar_t* end = nullptr;
    seconds = std::wcstod(argv[2], &end);
    if (end == argv[2] || *end != L'\0' || !(seconds > 0) || seconds > 86400)
      return usage("seconds must be a number above 0 and at most 86400");
  }
  if (argc > 3 && !wholeNumber(argv[3], 1, 655350, rate))
    return usage("the rate must be a whole number of Hz from 1 to 655350");
  if (argc > 4 && !wholeNumber(argv[4], 1, 8, channels))
    return usage("channels must be from 1 to 8");
  if (argc > 5 && !wholeNumber(argv[5], 4, 24, bits))
    return usage("bits per sample must be from 4 to 24");

  const uint64_t frames = uint64_t(std::llround(seconds * rate));
  try {
    testsupport::FlacFileMaker(rate, channels, bits, frames).write(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_flac: %s\n", e.what());
    return 1;
  }
  std::printf("make_sample_flac: %.3f s (%llu sample frames) of %u Hz, %u bits, %u channel%s\n",
              double(frames) / rate, static_cast<unsigned long long>(frames), rate, bits, channels,
              channels == 1 ? "" : "s");
  return 0;
}
