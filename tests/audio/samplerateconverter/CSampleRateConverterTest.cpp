#include "audio/samplerateconverter/CSampleRateConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "audio/IAudioChunk.h"
#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryManager.h"
#include "text/String.h"

// Counts the heap allocations of the program, so that a test can tell how many one call
// makes. Not inlined: the compiler would take the free() of a pointer from operator new
// for a mismatch.
namespace {
long heapAllocations = 0;
}  // namespace

__attribute__((noinline)) void* operator new(size_t size) {
  ++heapAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory, size_t) noexcept {
  std::free(memory);
}

namespace tvx2::samplerateconverter {
namespace {

using audio::IAudioChunk;
using ovra::P;

constexpr double kPi = 3.14159265358979323846;

struct Format {
  int32_t rate, channels, bytes;
};

P<CSampleRateConverter> make(Format src, Format dst, bool planar = false,
                             P<ovra::IMemoryManager> memory = nullptr) {
  return CSampleRateConverter::create(src.rate, src.channels, src.bytes, dst.rate, dst.channels,
                                      dst.bytes, memory, planar);
}

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
  }
  return bytes;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return samples;
}

std::vector<uint8_t> bytesOf(IAudioChunk& chunk) {
  const uint8_t* data = static_cast<const uint8_t*>(chunk.getData());
  return std::vector<uint8_t>(data, data + chunk.getSize());
}

// A sine per channel, interleaved: channel c at hertz[c], amplitude amplitudes[c].
std::vector<int16_t> sines(const std::vector<double>& hertz, const std::vector<double>& amplitudes,
                           int32_t rate, int32_t frames) {
  const size_t channels = hertz.size();
  std::vector<int16_t> samples(frames * channels);
  for (int32_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < channels; ++c)
      samples[f * channels + c] = static_cast<int16_t>(
          std::lround(amplitudes[c] * std::sin(2 * kPi * hertz[c] * f / rate)));
  return samples;
}

// A mono signal with energy at every frequency below 11 kHz, so that a changed sample
// shows in the output: a few sines of odd frequencies.
std::vector<int16_t> busySignal(int32_t frames) {
  std::vector<int16_t> samples(frames);
  for (int32_t f = 0; f < frames; ++f) {
    const double t = double(f) / 44100;
    samples[f] = static_cast<int16_t>(
        std::lround(6000 * std::sin(2 * kPi * 311 * t) + 5000 * std::sin(2 * kPi * 2903 * t) +
                    4000 * std::sin(2 * kPi * 7717 * t) + 3000 * std::sin(2 * kPi * 10501 * t)));
  }
  return samples;
}

// What a run of calls handed out, with 16-bit destination samples.
struct Collected {
  std::vector<int16_t> samples;  // interleaved, all chunks one after the other
  std::vector<double> timestamps;
  std::vector<int32_t> frames;  // per chunk
};

void collect(Collected& into, IAudioChunk& chunk, int32_t dstChannels) {
  into.timestamps.push_back(chunk.getTimestamp());
  into.frames.push_back(chunk.getSize() / 2 / dstChannels);
  const std::vector<int16_t> samples = samplesOf(bytesOf(chunk));
  into.samples.insert(into.samples.end(), samples.begin(), samples.end());
}

P<IAudioChunk> convertOnce(CSampleRateConverter& converter, const void* data, int32_t size) {
  P<IAudioChunk> chunk;
  converter.convert(chunk, data, size, -1);
  EXPECT_TRUE(chunk);
  return chunk;
}

// Feeds the bytes in blocks of blockBytes (the last one shorter) and collects the output.
Collected feed(CSampleRateConverter& converter, const std::vector<uint8_t>& bytes,
               size_t blockBytes, int32_t dstChannels) {
  Collected collected;
  for (size_t at = 0; at < bytes.size(); at += blockBytes) {
    const size_t size = std::min(blockBytes, bytes.size() - at);
    const P<IAudioChunk> chunk = convertOnce(converter, &bytes[at], static_cast<int32_t>(size));
    if (chunk) collect(collected, *chunk, dstChannels);
  }
  return collected;
}

std::vector<int16_t> channel(const std::vector<int16_t>& interleaved, size_t channels, size_t c) {
  std::vector<int16_t> samples;
  for (size_t i = c; i < interleaved.size(); i += channels) samples.push_back(interleaved[i]);
  return samples;
}

// 48 kHz stereo in blocks of 4,608 frames: each channel comes out as the same sine at
// 44.1 kHz, in phase across the chunk borders, and each chunk starts where the last ended.
TEST(CSampleRateConverterTest, Resamples48kStereoOnOneTimeLine) {
  const std::vector<double> hertz{1000, 3000}, amplitudes{10000, 6000};
  const std::vector<uint8_t> input = bytesOf(sines(hertz, amplitudes, 48000, 96000));
  const P<CSampleRateConverter> converter = make({48000, 2, 2}, {44100, 2, 2});
  const Collected out = feed(*converter, input, 4608 * 4, 2);

  uint32_t emitted = 0;
  for (size_t k = 0; k < out.timestamps.size(); ++k) {
    EXPECT_DOUBLE_EQ(double(emitted) / 44100, out.timestamps[k]) << "chunk " << k;
    emitted += out.frames[k];
  }
  EXPECT_EQ(0.0, out.timestamps.front());
  // The filter holds back at most half its length.
  EXPECT_LE(emitted, 88200u);
  EXPECT_GE(emitted, 88200u - 10);

  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const std::vector<int16_t> samples = channel(out.samples, 2, c);
    double worst = 0;
    for (size_t j = 64; j < samples.size(); ++j) {
      const double ideal = amplitudes[c] * std::sin(2 * kPi * hertz[c] * j / 44100);
      worst = std::max(worst, std::abs(samples[j] - ideal));
    }
    EXPECT_LT(worst, 30);
  }
}

// Mono to stereo at one rate: the resampler still runs (it holds back the end of each
// call's input) and both channels carry the mono signal.
TEST(CSampleRateConverterTest, MonoToStereoAtOneRate) {
  const std::vector<int16_t> input = busySignal(20000);
  const P<CSampleRateConverter> converter = make({44100, 1, 2}, {44100, 2, 2});
  const Collected out = feed(*converter, bytesOf(input), 2000 * 2, 2);
  ASSERT_LT(out.frames.front(), 2000);
  const std::vector<int16_t> left = channel(out.samples, 2, 0);
  EXPECT_EQ(left, channel(out.samples, 2, 1));
  ASSERT_GE(left.size(), input.size() - 16);
  for (size_t i = 0; i < left.size(); ++i) ASSERT_NEAR(input[i], left[i], 1) << i;
}

// 8-, 24- and 32-bit samples give exactly what their 16-bit form gives: 24 and 32 bits
// lose their lower bytes without rounding (they are set high, so that rounding would show),
// 8 bits map 128 to 0, 0 to -32,768 and 255 to 32,512.
TEST(CSampleRateConverterTest, OtherSampleSizesBecomeTheir16BitForm) {
  std::mt19937 random(17);
  const int32_t frames = 6000;
  for (const int32_t bytes : {1, 3, 4}) {
    SCOPED_TRACE(bytes);
    std::vector<int16_t> as16(frames);
    std::vector<uint8_t> wide;
    if (bytes == 1) {
      // Runs of the three values named above, then a busy stretch.
      const uint8_t held[] = {128, 0, 255};
      for (int32_t f = 0; f < frames; ++f) {
        const uint8_t b = f < 1500 ? held[f / 500] : static_cast<uint8_t>(random() & 0xFF);
        wide.push_back(b);
        as16[f] = static_cast<int16_t>((b - 128) * 256);
      }
      EXPECT_EQ(0, as16[250]);
      EXPECT_EQ(-32768, as16[750]);
      EXPECT_EQ(32512, as16[1250]);
    } else {
      as16 = busySignal(frames);
      for (const int16_t sample : as16) {
        for (int32_t k = 0; k < bytes - 2; ++k)
          wide.push_back(static_cast<uint8_t>(0x80 | (random() & 0x7F)));
        wide.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
        wide.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
      }
    }
    const P<CSampleRateConverter> narrow = make({44100, 1, 2}, {44100, 1, 2});
    const P<CSampleRateConverter> other = make({44100, 1, bytes}, {44100, 1, 2});
    const Collected expected = feed(*narrow, bytesOf(as16), 1000 * 2, 1);
    const Collected got = feed(*other, wide, 1000 * bytes, 1);
    EXPECT_EQ(expected.samples, got.samples);
    ASSERT_GT(got.samples.size(), 1300u);
    if (bytes == 1) {
      EXPECT_NEAR(0, got.samples[250], 1);
      EXPECT_NEAR(-32768, got.samples[750], 1);
      EXPECT_NEAR(32512, got.samples[1250], 1);
    }
  }
}

// 16-bit samples are read where they lie when aligned for it, and copied first when not:
// at an odd address the same samples give the same output.
TEST(CSampleRateConverterTest, SixteenBitDataAtAnOddAddress) {
  const std::vector<uint8_t> input = bytesOf(busySignal(12000));
  std::vector<uint8_t> shifted(input.size() + 1);
  std::copy(input.begin(), input.end(), shifted.begin() + 1);
  const P<CSampleRateConverter> aligned = make({48000, 2, 2}, {44100, 2, 2});
  const P<CSampleRateConverter> odd = make({48000, 2, 2}, {44100, 2, 2});
  const size_t blockBytes = 1000 * 4;
  Collected expected, got;
  for (size_t at = 0; at < input.size(); at += blockBytes) {
    const int32_t size = static_cast<int32_t>(std::min(blockBytes, input.size() - at));
    collect(expected, *convertOnce(*aligned, &input[at], size), 2);
    collect(got, *convertOnce(*odd, &shifted[at + 1], size), 2);
  }
  ASSERT_GT(got.samples.size(), 10000u);
  EXPECT_EQ(expected.samples, got.samples);
}

// Null data or 0 bytes, first or later: one second of the source's silence goes in (for
// 8-bit sources the midpoint, 128) and as much silence comes out, less what the filter
// holds back at the start.
TEST(CSampleRateConverterTest, NoDataIsOneSecondOfSilence) {
  const struct {
    Format src, dst;
  } cases[] = {
      {{48000, 2, 2}, {44100, 2, 2}},
      {{44100, 1, 1}, {44100, 2, 2}},
      {{22050, 2, 3}, {44100, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.src.rate) + " Hz, " + std::to_string(c.src.bytes) + " bytes");
    const P<CSampleRateConverter> converter = make(c.src, c.dst);
    Collected out;
    collect(out, *convertOnce(*converter, nullptr, 0), 2);
    const uint8_t ignored = 0x55;
    collect(out, *convertOnce(*converter, &ignored, 0), 2);
    collect(out, *convertOnce(*converter, nullptr, 12345), 2);
    const int32_t total = out.frames[0] + out.frames[1] + out.frames[2];
    EXPECT_LE(total, 3 * 44100);
    EXPECT_GE(total, 3 * 44100 - 20);
    EXPECT_GE(out.frames[1], 44100 - 20);
    for (size_t i = 0; i < out.samples.size(); ++i) ASSERT_EQ(0, out.samples[i]) << i;
  }
}

// Bytes past the last whole frame change nothing: blocks with a partial frame at their
// end give what the same blocks without it give.
TEST(CSampleRateConverterTest, IgnoresAPartialFrameAtTheEnd) {
  for (const int32_t bytes : {2, 3}) {
    SCOPED_TRACE(bytes);
    const int32_t frameBytes = 2 * bytes;
    std::mt19937 random(5);
    std::vector<uint8_t> input(3000 * frameBytes);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random() & 0xFF);
    const P<CSampleRateConverter> exact = make({48000, 2, bytes}, {44100, 2, 2});
    const P<CSampleRateConverter> ragged = make({48000, 2, bytes}, {44100, 2, 2});
    std::vector<int16_t> expected, got;
    for (size_t at = 0; at < input.size(); at += 500 * frameBytes) {
      std::vector<uint8_t> block(input.begin() + at, input.begin() + at + 500 * frameBytes);
      const std::vector<int16_t> e =
          samplesOf(bytesOf(*convertOnce(*exact, block.data(), int32_t(block.size()))));
      block.insert(block.end(), frameBytes - 1, 0x7F);
      const std::vector<int16_t> g =
          samplesOf(bytesOf(*convertOnce(*ragged, block.data(), int32_t(block.size()))));
      expected.insert(expected.end(), e.begin(), e.end());
      got.insert(got.end(), g.begin(), g.end());
    }
    ASSERT_GT(expected.size(), 5000u);
    EXPECT_EQ(expected, got);
  }
}

// A first call with less than one frame hands out an empty chunk at 0 and leaves the
// converter as it was: the next calls give what a new converter gives.
TEST(CSampleRateConverterTest, FirstCallWithoutAFrame) {
  const std::vector<uint8_t> input = bytesOf(sines({440, 660}, {8000, 8000}, 48000, 9600));
  const P<CSampleRateConverter> fresh = make({48000, 2, 2}, {44100, 2, 2});
  const P<CSampleRateConverter> converter = make({48000, 2, 2}, {44100, 2, 2});
  const P<IAudioChunk> empty = convertOnce(*converter, input.data(), 3);
  EXPECT_EQ(0, empty->getSize());
  EXPECT_EQ(0.0, empty->getTimestamp());
  const Collected expected = feed(*fresh, input, 4800 * 4, 2);
  const Collected got = feed(*converter, input, 4800 * 4, 2);
  EXPECT_EQ(expected.samples, got.samples);
  EXPECT_EQ(expected.timestamps, got.timestamps);
}

// The acmod may change from call to call: each call spreads its block with the converter
// of its own key. Three channels of which only the third sounds go to six: with key 4 that
// channel is a surround (planes 4 and 5), by default the centre (plane 2).
TEST(CSampleRateConverterTest, EachCallUsesTheConverterOfItsAcmod) {
  const int32_t frames = 4000;
  const std::vector<uint8_t> input = bytesOf(sines({0, 0, 700}, {0, 0, 12000}, 44100, 3 * frames));
  const P<CSampleRateConverter> converter = make({44100, 3, 2}, {44100, 6, 2});
  for (int32_t block = 0; block < 3; ++block) {
    const int32_t acmod = block == 1 ? -1 : 4;
    SCOPED_TRACE(acmod);
    P<IAudioChunk> chunk;
    converter->convert(chunk, &input[size_t(block) * frames * 6], frames * 6, acmod);
    const std::vector<int16_t> samples = samplesOf(bytesOf(*chunk));
    ASSERT_GT(samples.size(), size_t(6) * (frames - 100));
    int32_t loudest[6] = {};
    // Past the samples that the filter still mixes from the block before.
    for (size_t i = 6 * 32; i < samples.size(); ++i)
      loudest[i % 6] = std::max<int32_t>(loudest[i % 6], std::abs(samples[i]));
    const bool surround = acmod == 4;
    EXPECT_EQ(surround ? 0 : 1, loudest[2] > 10000);
    EXPECT_EQ(surround ? 1 : 0, loudest[4] > 10000);
    EXPECT_EQ(surround ? 1 : 0, loudest[5] > 10000);
    for (const int32_t silent : {0, 1, 3}) EXPECT_EQ(0, loudest[silent]) << silent;
  }
}

// Formats the converter cannot serve fail on every call, with data or without, before
// anything is divided by a zero channel count or sample size.
TEST(CSampleRateConverterTest, RefusesFormatsItCannotServe) {
  const struct {
    Format src, dst;
    const char* text;
  } cases[] = {
      {{44100, 2, 5},
       {44100, 2, 2},
       "CSampleRateConverter: could not convert samples to short SrcBytesPerSample 5"},
      {{44100, 2, 0},
       {44100, 2, 2},
       "CSampleRateConverter: could not convert samples to short SrcBytesPerSample 0"},
      {{44100, 2, -2},
       {44100, 2, 2},
       "CSampleRateConverter: could not convert samples to short SrcBytesPerSample -2"},
      {{44100, 2, 2},
       {44100, 4, 2},
       "CSampleRateConverter: no suitable ChannelConversion found for 2 -> 4"},
      {{44100, 0, 2},
       {44100, 2, 2},
       "CSampleRateConverter: no suitable ChannelConversion found for 0 -> 2"},
      {{44100, 7, 2},
       {44100, 2, 2},
       "CSampleRateConverter: no suitable ChannelConversion found for 7 -> 2"},
      {{44100, 2, 2},
       {44100, 0, 2},
       "CSampleRateConverter: no suitable ChannelConversion found for 2 -> 0"},
      {{0, 2, 2}, {44100, 2, 2}, "CSampleRateConverter: unsupported sample rates 0 -> 44100"},
      {{48000, 2, 2}, {0, 2, 2}, "CSampleRateConverter: unsupported sample rates 48000 -> 0"},
      {{-1, 2, 2}, {44100, 2, 2}, "CSampleRateConverter: unsupported sample rates -1 -> 44100"},
      {{300000000, 2, 4},
       {44100, 2, 2},
       "CSampleRateConverter: unsupported sample rates 300000000 -> 44100"},
      {{44100, 2, 2},
       {44100, 2, 0},
       "CSampleRateConverter: could not convert samples from short DstBytesPerSample 0"},
      {{44100, 2, 2},
       {44100, 2, 5},
       "CSampleRateConverter: could not convert samples from short DstBytesPerSample 5"},
  };
  const std::vector<uint8_t> block(4000, 0x11);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const P<CSampleRateConverter> converter = make(c.src, c.dst);
    for (const bool withData : {true, false, true}) {
      P<IAudioChunk> chunk;
      try {
        converter->convert(chunk, withData ? block.data() : nullptr,
                           withData ? int32_t(block.size()) : 0, -1);
        ADD_FAILURE() << "no error";
      } catch (const ovra::CError& e) {
        EXPECT_EQ(std::string(c.text), e.what());
        EXPECT_TRUE(e.getTitle() == ovra::String("Error"));
      }
      EXPECT_FALSE(chunk);
    }
  }
}

TEST(CSampleRateConverterTest, RefusesANegativeSize) {
  const P<CSampleRateConverter> converter = make({44100, 2, 2}, {44100, 2, 2});
  const uint8_t block[8] = {};
  for (const int32_t size : {-1, -2, -2147483647 - 1}) {
    P<IAudioChunk> chunk;
    EXPECT_THROW(converter->convert(chunk, block, size, -1), ovra::CInvalidArgError) << size;
  }
  // The converter still works.
  EXPECT_EQ(0.0, convertOnce(*converter, nullptr, 0)->getTimestamp());
}

// A block of more output than one call hands out: the rest comes with the next calls, so
// that everything comes out once, in order.
TEST(CSampleRateConverterTest, CarriesWhatExceedsOneCall) {
  const std::vector<int16_t> input = busySignal(250000);
  const std::vector<uint8_t> bytes = bytesOf(input);
  const P<CSampleRateConverter> converter = make({44100, 1, 2}, {44100, 1, 2});
  Collected out;
  collect(out, *convertOnce(*converter, bytes.data(), 150000 * 2), 1);
  EXPECT_EQ(96000, out.frames[0]);
  for (size_t at = 150000 * 2; at < bytes.size(); at += 20000 * 2)
    collect(out, *convertOnce(*converter, &bytes[at], 20000 * 2), 1);
  for (size_t k = 1; k < out.timestamps.size(); ++k)
    EXPECT_DOUBLE_EQ(out.timestamps[k - 1] + out.frames[k - 1] / 44100.0, out.timestamps[k]);
  ASSERT_LE(out.samples.size(), input.size());
  ASSERT_GE(out.samples.size(), input.size() - 16);
  for (size_t i = 0; i < out.samples.size(); ++i) ASSERT_NEAR(input[i], out.samples[i], 1) << i;
}

// Drains what waits after a call, then collects it; the drained chunks never pass one
// call's output.
void collectBacklog(Collected& into, CSampleRateConverter& converter, int32_t dstChannels) {
  for (int32_t calls = 0; converter.hasBacklog(); ++calls) {
    ASSERT_LT(calls, 100000) << "the backlog does not end";
    P<IAudioChunk> chunk;
    converter.drain(chunk, false);
    ASSERT_TRUE(chunk);
    ASSERT_LE(chunk->getSize(), 96000 * 2 * dstChannels);
    collect(into, *chunk, dstChannels);
  }
}

// The end of the input: drains until the converter has nothing left.
void collectEnd(Collected& into, CSampleRateConverter& converter, int32_t dstChannels) {
  for (int32_t calls = 0; !converter.isDrained(); ++calls) {
    ASSERT_LT(calls, 100000) << "the end does not come";
    P<IAudioChunk> chunk;
    converter.drain(chunk, true);
    ASSERT_TRUE(chunk);
    ASSERT_LE(chunk->getSize(), 96000 * 2 * dstChannels);
    collect(into, *chunk, dstChannels);
  }
}

// Block after block resamples to more than one call's output (a low rate, long FLAC
// frames): each call hands out one call's output, the rest waits and comes out with the
// drains before the next block, and the end lets go of what the filter holds. The
// output has the input's whole length, on one time line, sample for sample what blocks
// too short to overflow give.
TEST(CSampleRateConverterTest, BlocksThatEachOverflowComeOutWhole) {
  struct Case {
    int32_t rate, channels, blockFrames, blocks;
  };
  const Case cases[] = {{1000, 2, 4096, 12}, {11025, 1, 32768, 6}, {22050, 2, 65535, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    std::vector<double> hertz(c.channels), amplitudes(c.channels, 9000);
    for (int32_t ch = 0; ch < c.channels; ++ch) hertz[ch] = c.rate / (20.0 + 7 * ch);
    const std::vector<uint8_t> input =
        bytesOf(sines(hertz, amplitudes, c.rate, c.blockFrames * c.blocks));
    const size_t frameBytes = 2 * size_t(c.channels);

    const P<CSampleRateConverter> converter = make({c.rate, c.channels, 2}, {44100, 2, 2});
    Collected out;
    for (int32_t b = 0; b < c.blocks; ++b) {
      const P<IAudioChunk> chunk = convertOnce(*converter, &input[b * c.blockFrames * frameBytes],
                                               c.blockFrames * int32_t(frameBytes));
      collect(out, *chunk, 2);
      EXPECT_EQ(96000, out.frames.back()) << "block " << b;
      EXPECT_TRUE(converter->hasBacklog());
      collectBacklog(out, *converter, 2);
    }
    EXPECT_FALSE(converter->isDrained());
    collectEnd(out, *converter, 2);

    const double length = double(c.blockFrames) * c.blocks * 44100 / c.rate;
    EXPECT_NEAR(length, double(out.samples.size() / 2), 1.0);
    for (size_t k = 1; k < out.timestamps.size(); ++k)
      ASSERT_DOUBLE_EQ(out.timestamps[k - 1] + out.frames[k - 1] / 44100.0, out.timestamps[k]) << k;

    const P<CSampleRateConverter> reference = make({c.rate, c.channels, 2}, {44100, 2, 2});
    Collected expected = feed(*reference, input, 1024 * frameBytes, 2);
    collectEnd(expected, *reference, 2);
    EXPECT_TRUE(expected.samples == out.samples);
  }
}

// The end: drain(true) hands out what the filter keeps back, then empty chunks; the
// converter takes no more input. A converter that never resampled has nothing to give.
TEST(CSampleRateConverterTest, TheEndLetsGoOfWhatTheFilterHolds) {
  const std::vector<uint8_t> input = bytesOf(sines({1000, 2000}, {9000, 9000}, 48000, 48000));
  const P<CSampleRateConverter> converter = make({48000, 2, 2}, {44100, 2, 2});
  Collected out = feed(*converter, input, 4096 * 4, 2);
  EXPECT_FALSE(converter->hasBacklog());
  EXPECT_LT(out.samples.size() / 2, 44100u - 7);
  collectEnd(out, *converter, 2);
  EXPECT_EQ(44100u, out.samples.size() / 2);
  P<IAudioChunk> chunk;
  converter->drain(chunk, true);
  EXPECT_EQ(0, chunk->getSize());
  EXPECT_DOUBLE_EQ(1.0, chunk->getTimestamp());
  try {
    converter->convert(chunk, input.data(), 4096 * 4, -1);
    ADD_FAILURE() << "no error";
  } catch (const ovra::CError& e) {
    EXPECT_EQ(std::string("CSampleRateConverter: the input has ended"), e.what());
  }

  const P<CSampleRateConverter> unused = make({48000, 2, 2}, {44100, 2, 2});
  unused->drain(chunk, false);
  EXPECT_EQ(0, chunk->getSize());
  EXPECT_FALSE(unused->isDrained());
  unused->drain(chunk, true);
  EXPECT_EQ(0, chunk->getSize());
  EXPECT_EQ(0.0, chunk->getTimestamp());
  EXPECT_TRUE(unused->isDrained());
}

// Planar results and other destination sizes carry the samples of the interleaved 16-bit
// result: 1 byte as unsigned trunc((v / 65535 + 0.5) * 255), 3 and 4 bytes with the
// 16-bit sample in their upper bytes and zeros below.
TEST(CSampleRateConverterTest, WritesEveryDestinationLayout) {
  const std::vector<uint8_t> input = bytesOf(sines({500, 1500}, {32767, 20000}, 48000, 12000));
  const P<CSampleRateConverter> reference = make({48000, 2, 2}, {44100, 2, 2});
  const Collected expected = feed(*reference, input, 3000 * 4, 2);
  ASSERT_GT(expected.samples.size(), 20000u);
  const struct {
    int32_t bytes;
    bool planar;
  } cases[] = {{2, true}, {1, false}, {1, true}, {3, false}, {4, false}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + (c.planar ? " planar" : " interleaved"));
    const P<CSampleRateConverter> converter = make({48000, 2, 2}, {44100, 2, c.bytes}, c.planar);
    size_t first = 0;  // the frame of the reference where the chunk begins
    for (size_t at = 0; at < input.size(); at += 3000 * 4) {
      const int32_t size = int32_t(std::min<size_t>(3000 * 4, input.size() - at));
      const P<IAudioChunk> chunk = convertOnce(*converter, &input[at], size);
      const std::vector<uint8_t> got = bytesOf(*chunk);
      const size_t frames = got.size() / 2 / c.bytes;
      ASSERT_EQ(got.size(), frames * 2 * c.bytes);
      for (size_t f = 0; f < frames; ++f)
        for (size_t ch = 0; ch < 2; ++ch) {
          const int16_t v = expected.samples[(first + f) * 2 + ch];
          const size_t sample = c.planar ? ch * frames + f : f * 2 + ch;
          const uint8_t* at = &got[sample * c.bytes];
          if (c.bytes == 1) {
            ASSERT_EQ(static_cast<uint8_t>(static_cast<int>((v / 65535.0 + 0.5) * 255.0)), *at);
          } else {
            for (int32_t k = 0; k < c.bytes - 2; ++k) ASSERT_EQ(0, at[k]);
            ASSERT_EQ(v, static_cast<int16_t>(at[c.bytes - 2] | (at[c.bytes - 1] << 8)));
          }
        }
      first += frames;
    }
    EXPECT_EQ(expected.samples.size() / 2, first);
  }
}

// Once the first calls have filled the memory manager's cache, every block of a call is a
// recycled one: the cache holds the same bytes after each call, and a call allocates
// nothing from the heap but the chunk object.
TEST(CSampleRateConverterTest, RecyclesItsBlocks) {
  const std::vector<uint8_t> input = bytesOf(sines({1000, 2000}, {9000, 9000}, 48000, 4608 * 20));
  const P<ovra::CMemoryManager> memory = ovra::CMemoryManager::create();
  const P<CSampleRateConverter> converter = make({48000, 2, 2}, {44100, 2, 2}, false, memory);
  uint32_t cached = 0;
  for (int32_t call = 0; call < 20; ++call) {
    const long before = heapAllocations;
    {
      P<IAudioChunk> chunk;
      converter->convert(chunk, &input[call * 4608 * 4], 4608 * 4, -1);
      ASSERT_GT(chunk->getSize(), 0);
    }
    const long allocations = heapAllocations - before;
    if (call < 3) {
      cached = memory->getCachedBytes();
      continue;
    }
    SCOPED_TRACE(call);
    EXPECT_EQ(cached, memory->getCachedBytes());
    EXPECT_LE(allocations, 1);
  }
  EXPECT_GT(cached, 0u);
}

}  // namespace
}  // namespace tvx2::samplerateconverter
