#include "audio/samplerateconverter/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvx2::samplerateconverter {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kUnwritten = 0x5A5A;

struct Close {
  void operator()(Resampler* resampler) const { closeResampler(resampler); }
};
using Owned = std::unique_ptr<Resampler, Close>;

// The settings of the sample-rate converter: 16 taps, 2^10 phases, no interpolation
// between phases, cutoff at the Nyquist frequency.
Owned open(int32_t outRate, int32_t inRate, int32_t channels = 1, bool planar = false) {
  return Owned(openResampler(outRate, inRate, channels, planar, 16, 10, false, 1.0));
}

double sineAt(double hertz, double seconds, double amplitude) {
  return amplitude * std::sin(2 * kPi * hertz * seconds);
}

std::vector<int16_t> sine(double hertz, int32_t rate, int32_t count, double amplitude) {
  std::vector<int16_t> samples(count);
  for (int32_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(std::lround(sineAt(hertz, double(i) / rate, amplitude)));
  return samples;
}

// One call of a mono resampler; checks that the output stays within dstSize and within
// the bound told before, and appends what was written.
int32_t resampleInto(Resampler* resampler, std::vector<int16_t>& output, const int16_t* src,
                     int32_t srcSize, int32_t dstSize) {
  std::vector<int16_t> dst(dstSize + 8, kUnwritten);
  const int32_t bound = resampleBound(resampler, srcSize);
  const int16_t* planes[1] = {src};
  const int32_t written = resample(resampler, dst.data(), src ? planes : nullptr, srcSize, dstSize);
  EXPECT_GE(written, 0);
  EXPECT_LE(written, dstSize);
  EXPECT_LE(written, bound);
  for (size_t i = dstSize; i < dst.size(); ++i) EXPECT_EQ(kUnwritten, dst[i]) << "past dstSize";
  if (written > 0) output.insert(output.end(), dst.begin(), dst.begin() + written);
  return written;
}

// Flushes until nothing is left, `room` frames of `channels` at a time; appends the
// output and returns the number of calls that gave some.
int32_t flushInto(Resampler* resampler, std::vector<int16_t>& output, int32_t room,
                  int32_t channels = 1) {
  std::vector<int16_t> dst(size_t(room) * channels);
  for (int32_t calls = 0; calls < 100000; ++calls) {
    const int32_t written = flushResampler(resampler, dst.data(), room);
    EXPECT_GE(written, 0);
    EXPECT_LE(written, room);
    if (written <= 0) return calls;
    output.insert(output.end(), dst.begin(), dst.begin() + size_t(written) * channels);
  }
  ADD_FAILURE() << "the flush did not end";
  return -1;
}

// At equal rates the filter is the identity, delayed by nothing: the output is the input
// less the half filter that waits for more input.
TEST(ResamplerTest, EqualRatesPassTheSignalThrough) {
  const Owned resampler = open(44100, 44100);
  ASSERT_TRUE(resampler);
  const std::vector<int16_t> input = sine(1000, 44100, 44100, 10000);
  std::vector<int16_t> output;
  for (size_t at = 0; at < input.size(); at += 4096) {
    const int32_t piece = static_cast<int32_t>(std::min<size_t>(4096, input.size() - at));
    resampleInto(resampler.get(), output, &input[at], piece, 96000);
  }
  ASSERT_LE(output.size(), input.size());
  EXPECT_GE(output.size(), input.size() - 16);
  for (size_t i = 0; i < output.size(); ++i) ASSERT_NEAR(input[i], output[i], 1) << i;
}

// Equal rates go through the filter as well: with the cutoff at half the Nyquist frequency
// a 1 kHz tone passes and a 20 kHz tone is stopped.
TEST(ResamplerTest, EqualRatesAreFilteredToo) {
  struct Tone {
    double hertz;
    int32_t lowestPeak, highestPeak;
  };
  for (const Tone& tone : {Tone{1000, 9900, 10100}, Tone{20000, 0, 100}}) {
    SCOPED_TRACE(tone.hertz);
    const Owned resampler(openResampler(44100, 44100, 1, false, 16, 10, false, 0.5));
    ASSERT_TRUE(resampler);
    const std::vector<int16_t> input = sine(tone.hertz, 44100, 44100, 10000);
    std::vector<int16_t> output;
    resampleInto(resampler.get(), output, input.data(), 44100, 96000);
    ASSERT_GT(output.size(), 40000u);
    int32_t peak = 0;
    for (size_t j = 1000; j < output.size(); ++j)
      peak = std::max<int32_t>(peak, std::abs(output[j]));
    EXPECT_GE(peak, tone.lowestPeak);
    EXPECT_LE(peak, tone.highestPeak);
  }
}

// Over ten seconds in blocks of 4,608 samples, a 1 kHz sine comes out as the same sine at
// the new rate: its frequency (zero crossings), amplitude and phase hold once the filter
// has filled, and the output keeps pace with the input within half a filter.
TEST(ResamplerTest, ResamplesASineAtItsFrequency) {
  const int32_t pairs[][2] = {{48000, 44100}, {96000, 44100}, {192000, 44100},
                              {22050, 44100}, {8000, 44100},  {44100, 48000}};
  for (const auto& pair : pairs) {
    const int32_t inRate = pair[0], outRate = pair[1];
    SCOPED_TRACE(std::to_string(inRate) + " -> " + std::to_string(outRate));
    const Owned resampler = open(outRate, inRate);
    ASSERT_TRUE(resampler);
    const double ratio = double(outRate) / inRate;
    // Half the filter, in output samples, may still be waiting for input.
    const double lag = 8 * std::max(1.0, ratio) + 2;
    const std::vector<int16_t> input = sine(1000, inRate, inRate * 10, 10000);
    std::vector<int16_t> output;
    for (size_t at = 0; at < input.size(); at += 4608) {
      const int32_t piece = static_cast<int32_t>(std::min<size_t>(4608, input.size() - at));
      resampleInto(resampler.get(), output, &input[at], piece, 96000);
      const double expected = (at + piece) * ratio;
      ASSERT_LE(output.size(), expected + 1);
      ASSERT_GE(output.size(), expected - lag);
    }
    const size_t settled = 64;
    double worst = 0;
    int32_t crossings = 0;
    for (size_t j = settled; j < output.size(); ++j) {
      worst = std::max(worst, std::abs(output[j] - sineAt(1000, double(j) / outRate, 10000)));
      if ((output[j - 1] < 0) != (output[j] < 0)) ++crossings;
    }
    EXPECT_LT(worst, 20);
    const double seconds = double(output.size() - settled) / outRate;
    EXPECT_NEAR(2000 * seconds, crossings, 2);
  }
}

// However the input is cut and however little room each call gives, the output is the
// same signal: what does not fit waits inside, calls without input release it, and
// neither they nor a call without room flush the filter.
TEST(ResamplerTest, PiecesAndCapacitiesGiveTheSameSignal) {
  const std::vector<int16_t> input = sine(1000, 48000, 20000, 12000);
  std::vector<int16_t> whole;
  {
    const Owned resampler = open(44100, 48000);
    ASSERT_TRUE(resampler);
    resampleInto(resampler.get(), whole, input.data(), 20000, 96000);
  }
  ASSERT_GT(whole.size(), 18000u);

  struct Pattern {
    const char* name;
    int32_t piece;     // input samples per call
    int32_t capacity;  // room per call
    bool emptyCalls;   // a call without input (null src) before each piece
  };
  const Pattern patterns[] = {
      {"blocks", 4608, 96000, false},
      {"single samples", 1, 96000, false},
      {"empty calls between", 1000, 96000, true},
      {"small room", 4608, 100, false},
      {"no room", 20000, 0, false},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    const Owned resampler = open(44100, 48000);
    ASSERT_TRUE(resampler);
    std::vector<int16_t> output;
    for (int32_t at = 0; at < 20000; at += pattern.piece) {
      if (pattern.emptyCalls) resampleInto(resampler.get(), output, nullptr, 0, pattern.capacity);
      const int32_t piece = std::min(pattern.piece, 20000 - at);
      resampleInto(resampler.get(), output, &input[at], piece, pattern.capacity);
    }
    // Release what waits, a little room at a time.
    for (int32_t calls = 0; calls < 1000; ++calls)
      if (resampleInto(resampler.get(), output, nullptr, 0, 100) == 0) break;
    EXPECT_EQ(whole, output);
  }
}

// One resampler over several channels, interleaved or planar, gives every channel
// exactly what a resampler of its own gives it, also when the room runs out and the rest
// waits for the following calls.
TEST(ResamplerTest, ChannelsTogetherComeOutAsEachAlone) {
  struct Case {
    int32_t inRate, channels;
    bool planar;
    int32_t room;
  };
  const Case cases[] = {{48000, 2, false, 96000}, {48000, 2, true, 96000},
                        {48000, 6, true, 96000},  {1000, 2, false, 96000},
                        {22050, 2, true, 5000},   {44100, 1, false, 96000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inRate) + " Hz, " + std::to_string(c.channels) +
                 (c.planar ? " planar" : " interleaved"));
    const int32_t frames = 30000;
    std::vector<std::vector<int16_t>> planes;
    for (int32_t ch = 0; ch < c.channels; ++ch)
      planes.push_back(sine(300.0 * (ch + 1) + 7, c.inRate, frames, 3000.0 * (ch + 1)));
    std::vector<int16_t> interleaved;
    for (int32_t f = 0; f < frames; ++f)
      for (int32_t ch = 0; ch < c.channels; ++ch) interleaved.push_back(planes[ch][f]);

    const Owned together = open(44100, c.inRate, c.channels, c.planar);
    ASSERT_TRUE(together);
    std::vector<Owned> alone;
    for (int32_t ch = 0; ch < c.channels; ++ch) alone.push_back(open(44100, c.inRate));
    std::vector<int16_t> got;
    std::vector<std::vector<int16_t>> expected(c.channels);
    std::vector<int16_t> dst(size_t(c.room) * c.channels);
    for (int32_t at = 0, piece = 1; at < frames; at += piece, piece = piece * 3 % 4999 + 1) {
      piece = std::min(piece, frames - at);
      std::vector<const int16_t*> src;
      if (c.planar)
        for (int32_t ch = 0; ch < c.channels; ++ch) src.push_back(&planes[ch][at]);
      else
        src.push_back(&interleaved[size_t(at) * c.channels]);
      const int32_t written = resample(together.get(), dst.data(), src.data(), piece, c.room);
      ASSERT_GE(written, 0);
      got.insert(got.end(), dst.begin(), dst.begin() + size_t(written) * c.channels);
      for (int32_t ch = 0; ch < c.channels; ++ch)
        resampleInto(alone[ch].get(), expected[ch], &planes[ch][at], piece, c.room);
    }
    flushInto(together.get(), got, c.room, c.channels);
    for (int32_t ch = 0; ch < c.channels; ++ch) flushInto(alone[ch].get(), expected[ch], c.room);
    ASSERT_GT(expected[0].size(), size_t(frames) * 44100 / c.inRate - 2);
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      SCOPED_TRACE(ch);
      ASSERT_EQ(expected[ch].size() * c.channels, got.size());
      for (size_t i = 0; i < expected[ch].size(); ++i)
        ASSERT_EQ(expected[ch][i], got[i * c.channels + ch]) << i;
    }
  }
}

// The flush lets go of the samples that the filter keeps back for input to come: with it
// the output has the length of the input at the new rate, also when it takes several
// calls; without it, the half filter would be missing.
TEST(ResamplerTest, TheFlushGivesTheWholeLength) {
  struct Case {
    int32_t inRate, frames;
  };
  for (const Case c : {Case{48000, 96000}, Case{44100, 4096}, Case{22050, 65535}, Case{1000, 4096},
                       Case{1000, 65535}, Case{7, 100}}) {
    SCOPED_TRACE(std::to_string(c.inRate) + " Hz, " + std::to_string(c.frames) + " frames");
    const Owned resampler = open(44100, c.inRate);
    ASSERT_TRUE(resampler);
    // Slow for its rate, so that its end shows in the last samples.
    const std::vector<int16_t> input = sine(c.inRate / 1000.0, c.inRate, c.frames, 10000);
    std::vector<int16_t> output;
    for (int32_t at = 0; at < c.frames; at += 4096) {
      const int32_t piece = std::min(4096, c.frames - at);
      resampleInto(resampler.get(), output, &input[at], piece, 96000);
      // What did not fit comes out without more input.
      while (resampleInto(resampler.get(), output, nullptr, 0, 96000) == 96000) {
      }
    }
    const double length = double(c.frames) * 44100 / c.inRate;
    EXPECT_LT(double(output.size()), length - 7);
    EXPECT_GE(flushInto(resampler.get(), output, 96000), 1);
    EXPECT_NEAR(length, double(output.size()), 1.0);
    // The end goes on from the signal.
    EXPECT_NEAR(input.back(), output.back(), 200);
  }
}

TEST(ResamplerTest, NothingInNothingOut) {
  const Owned resampler = open(44100, 48000);
  ASSERT_TRUE(resampler);
  std::vector<int16_t> output;
  EXPECT_EQ(0, resampleInto(resampler.get(), output, nullptr, 0, 96000));
  // Too little input to fill half the filter gives nothing yet.
  const std::vector<int16_t> input = sine(1000, 48000, 8, 10000);
  EXPECT_EQ(0, resampleInto(resampler.get(), output, input.data(), 8, 96000));
  int16_t one = 0;
  const int16_t* planes[1] = {&one};
  EXPECT_EQ(0, resample(resampler.get(), nullptr, planes, 1, 0));
}

TEST(ResamplerTest, RefusesWhatItCannotDo) {
  struct Settings {
    const char* name;
    int32_t outRate, inRate, channels, filterLength, log2PhaseCount;
    double cutoff;
  };
  const Settings refused[] = {
      {"no output rate", 0, 44100, 1, 16, 10, 1.0},
      {"no input rate", 44100, 0, 1, 16, 10, 1.0},
      {"negative rate", -44100, 48000, 1, 16, 10, 1.0},
      {"no channel", 44100, 48000, 0, 16, 10, 1.0},
      {"nine channels", 44100, 48000, 9, 16, 10, 1.0},
      {"negative filter length", 44100, 48000, 1, -16, 10, 1.0},
      {"negative phase count", 44100, 48000, 1, 16, -1, 1.0},
      {"2^31 phases", 44100, 48000, 1, 16, 31, 1.0},
      {"negative cutoff", 44100, 48000, 1, 16, 10, -0.5},
      {"cutoff past Nyquist", 44100, 48000, 1, 16, 10, 1.5},
  };
  for (const Settings& s : refused) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(nullptr, Owned(openResampler(s.outRate, s.inRate, s.channels, false, s.filterLength,
                                           s.log2PhaseCount, false, s.cutoff)));
  }
  EXPECT_NE(nullptr, Owned(openResampler(44100, 48000, 1, false, 16, 10, true, 0.9)));
  EXPECT_NE(nullptr, Owned(openResampler(44100, 48000, 8, true, 16, 10, false, 1.0)));
  closeResampler(nullptr);

  const Owned resampler = open(44100, 48000);
  ASSERT_TRUE(resampler);
  std::vector<int16_t> src(100), dst(100);
  const int16_t* planes[1] = {src.data()};
  const int16_t* noPlane[1] = {nullptr};
  struct Call {
    const char* name;
    Resampler* resampler;
    int16_t* dst;
    const int16_t* const* src;
    int32_t srcSize, dstSize;
  };
  const Call calls[] = {
      {"null resampler", nullptr, dst.data(), planes, 100, 100},
      {"negative input size", resampler.get(), dst.data(), planes, -1, 100},
      {"negative room", resampler.get(), dst.data(), planes, 100, -1},
      {"null input", resampler.get(), dst.data(), nullptr, 100, 100},
      {"null plane", resampler.get(), dst.data(), noPlane, 100, 100},
      {"null output", resampler.get(), nullptr, planes, 100, 100},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(-1, resample(c.resampler, c.dst, c.src, c.srcSize, c.dstSize));
  }
  EXPECT_EQ(-1, resampleBound(nullptr, 100));
  EXPECT_EQ(-1, resampleBound(resampler.get(), -1));
  EXPECT_EQ(-1, flushResampler(nullptr, dst.data(), 100));
  EXPECT_EQ(-1, flushResampler(resampler.get(), dst.data(), -1));
  EXPECT_EQ(-1, flushResampler(resampler.get(), nullptr, 100));
  // Once flushed, it takes no more input.
  EXPECT_EQ(0, flushResampler(resampler.get(), dst.data(), 100));
  EXPECT_EQ(-1, resample(resampler.get(), dst.data(), planes, 100, 100));
}

}  // namespace
}  // namespace tvx2::samplerateconverter
