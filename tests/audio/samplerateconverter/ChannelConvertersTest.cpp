#include "audio/samplerateconverter/ChannelConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/object/ClassName.h"

namespace tvx2::samplerateconverter {
namespace {

using ovra::P;

constexpr int16_t kUnwritten = 0x5A5A;
constexpr int32_t kGuard = 4;

int16_t mixOne(int16_t d, int16_t s, bool attenuate) {
  CChannelConverter::mix(&d, &s, 1, attenuate);
  return d;
}

// The planes a converter writes from interleaved samples `stride` samples a frame apart.
// Each plane holds `frames` samples and kGuard more, all kUnwritten beforehand, so that a
// write past the end or a sample left out shows.
std::vector<std::vector<int16_t>> convert(const CChannelConverter& converter,
                                          const std::vector<int16_t>& interleaved, int32_t stride,
                                          int32_t frames) {
  CChannelConverter::Sources sources{};
  for (int32_t c = 0; c < converter.getSrcChannels(); ++c) sources[c] = &interleaved[c];
  const int32_t expected = std::max(frames, 0);
  std::vector<std::vector<int16_t>> planes(converter.getDstChannels(),
                                           std::vector<int16_t>(expected + kGuard, kUnwritten));
  CChannelConverter::Planes pointers{};
  for (size_t p = 0; p < planes.size(); ++p) pointers[p] = planes[p].data();
  converter.convert(frames, sources, stride * 2, pointers);
  for (size_t p = 0; p < planes.size(); ++p) {
    for (int32_t i = expected; i < expected + kGuard; ++i)
      EXPECT_EQ(kUnwritten, planes[p][i]) << "plane " << p << " written past frame " << frames;
    planes[p].resize(expected);
  }
  return planes;
}

// One frame of every source channel, as many as the converter reads.
std::vector<std::vector<int16_t>> convertFrame(const CChannelConverter& converter,
                                               const std::vector<int16_t>& frame) {
  return convert(converter, frame, static_cast<int32_t>(frame.size()), 1);
}

// The registered converter of the counts and key; a missing one fails the test.
P<CChannelConverter> find(int32_t src, int32_t dst, int32_t acmod) {
  for (const P<CChannelConverter>& c : createChannelConverters())
    if (c->getSrcChannels() == src && c->getDstChannels() == dst && c->getAcmod() == acmod)
      return c;
  throw std::runtime_error("no converter " + std::to_string(src) + " -> " + std::to_string(dst) +
                           " key " + std::to_string(acmod));
}

TEST(ChannelConvertersTest, MixRule) {
  struct Case {
    int16_t d, s;
    bool attenuate;
    int16_t expected;
  };
  const Case cases[] = {
      {20000, 20000, false, 27793},
      {-20000, -20000, false, -27793},
      {20000, -20000, false, 0},
      {32767, 32767, false, 32767},
      {-32768, -32768, false, -32768},
      {-32768, 32767, false, -1},
      {0, -5, false, -5},
      // Attenuation truncates toward zero: -1 is lost, 10,000 becomes 7,071.
      {0, 10000, true, 7071},
      {0, -10000, true, -7071},
      {0, -1, true, 0},
      {5, -1, true, 5},
      {10000, 10000, true, 14914},
      {-10000, -10000, true, -14914},
      {32767, 32767, true, 32767},
      {-32768, -32768, true, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " + " + std::to_string(c.s) +
                 (c.attenuate ? " attenuated" : ""));
    EXPECT_EQ(c.expected, mixOne(c.d, c.s, c.attenuate));
  }
}

// Same signs grow toward the end of the range without wrapping round; opposite signs
// add plainly.
TEST(ChannelConvertersTest, MixStaysInRange) {
  std::vector<int32_t> values;
  for (int32_t v = -32768; v <= 32767; v += 257) values.push_back(v);
  values.insert(values.end(), {-32768, -32767, -2, -1, 0, 1, 2, 32766, 32767});
  for (bool attenuate : {false, true}) {
    for (int32_t d : values) {
      for (int32_t s : values) {
        const int32_t v = attenuate ? mixOne(0, static_cast<int16_t>(s), true) : s;
        const int32_t r = mixOne(static_cast<int16_t>(d), static_cast<int16_t>(s), attenuate);
        if ((d < 0 && v < 0) || (d > 0 && v > 0)) {
          ASSERT_EQ(d < 0, r < 0) << d << " + " << s;
          ASSERT_GE(std::abs(r), std::max(std::abs(d), std::abs(v))) << d << " + " << s;
        } else {
          ASSERT_EQ(d + v, r) << d << " + " << s;
        }
      }
    }
  }
}

TEST(ChannelConvertersTest, MixRunsOverCountSamples) {
  std::vector<int16_t> dst = {20000, -20000, 100, 7};
  const std::vector<int16_t> src = {20000, -20000, 10000, 7};
  CChannelConverter::mix(dst.data(), src.data(), 3, true);
  EXPECT_EQ((std::vector<int16_t>{25511, -25511, 7150, 7}), dst);
  CChannelConverter::mix(dst.data(), src.data(), 0, false);
  EXPECT_EQ((std::vector<int16_t>{25511, -25511, 7150, 7}), dst);
}

// The classes in the order of the search, with their channel counts and keys.
TEST(ChannelConvertersTest, Registrations) {
  struct Row {
    const char* name;
    int32_t src, dst, acmod;
  };
  const Row rows[] = {
      {"CMonoToMonoConverter", 1, 1, -1},
      {"CMonoToStereoConverter", 1, 2, -1},
      {"CMonoTo3ChannelConverter", 1, 3, -1},
      {"CMonoTo6ChannelConverter", 1, 6, -1},
      {"CStereoToMonoConverter", 2, 1, -1},
      {"CStereoToStereoConverter", 2, 2, -1},
      {"CStereoTo3ChannelConverter", 2, 3, -1},
      {"CStereoTo6ChannelConverter", 2, 6, -1},
      {"C3ChannelToMonoConverter", 3, 1, -1},
      {"C3ChannelToStereoConverter", 3, 2, -1},
      {"C3ChannelTo3ChannelConverter", 3, 3, -1},
      {"C3ChannelTo6ChannelConverterAcmod4", 3, 6, 4},
      {"C3ChannelTo6ChannelConverter", 3, 6, -1},
      {"C4ChannelToStereoConverterAcmod5", 4, 2, 5},
      {"C4ChannelToStereoConverter", 4, 2, -1},
      {"C4ChannelTo4ChannelConverter", 4, 4, -1},
      {"C4ChannelTo6ChannelConverterAcmod6", 4, 6, -1},
      {"C4ChannelTo6ChannelConverter", 4, 6, 5},
      {"C5ChannelToStereoConverter", 5, 2, -1},
      {"C5ChannelTo6Converter", 5, 6, -1},
      {"C6ChannelToMonoConverter", 6, 1, -1},
      {"C6ChannelToStereoConverter", 6, 2, -1},
      {"C6ChannelTo3ChannelConverter", 6, 3, -1},
      {"C6ChannelTo6ChannelConverter", 6, 6, -1},
      {"C8ChannelToStereoConverter", 8, 2, -1},
      {"C8ChannelTo6ChannelConverter", 8, 6, -1},
  };
  const std::vector<P<CChannelConverter>> converters = createChannelConverters();
  ASSERT_EQ(std::size(rows), converters.size());
  for (size_t i = 0; i < converters.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const CChannelConverter& c = *converters[i];
    EXPECT_EQ(std::string("tvx2::samplerateconverter::") + rows[i].name,
              ovra::getClassName(typeid(c)));
    EXPECT_EQ(rows[i].src, c.getSrcChannels());
    EXPECT_EQ(rows[i].dst, c.getDstChannels());
    EXPECT_EQ(rows[i].acmod, c.getAcmod());
    // The list holds the only reference.
    EXPECT_EQ(1, c.getReferenceCount());
  }
}

// Every mapping, checked against the planes built from its terms with mix(): a plane is
// silence, or its first term with each further one mixed in. Distinct source values of
// both signs show a misrouted channel or a wrong attenuation.
TEST(ChannelConvertersTest, Mappings) {
  struct Term {
    int32_t channel;
    bool attenuated;
  };
  using Plane = std::vector<Term>;
  const Term s0{0, false}, s1{1, false}, s2{2, false}, s3{3, false}, s4{4, false}, s5{5, false},
      h2{2, true}, h3{3, true}, h4{4, true}, h5{5, true}, h6{6, true}, h7{7, true};
  const Plane silent;
  const std::vector<std::vector<Plane>> mappings = {
      {{s0}},
      {{s0}, {s0}},
      {silent, silent, {s0}},
      {silent, silent, {s0}, silent, silent, silent},
      {{s0, s1}},
      {{s0}, {s1}},
      {{s0}, {s1}, silent},
      {{s0}, {s1}, silent, silent, silent, silent},
      {{s2, s0, s1}},
      {{h2, s0}, {h2, s1}},
      {{s0}, {s1}, {s2}},
      {{s0}, {s1}, silent, silent, {s2}, {s2}},
      {{s0}, {s1}, {s2}, silent, silent, silent},
      {{s0, h2, h3}, {s1, h2, h3}},
      {{s0, h2}, {s1, h3}},
      {{s0}, {s1}, {s2}, {s3}},
      {{s0}, {s1}, silent, silent, {s2}, {s3}},
      {{s0}, {s1}, {s2}, silent, {s3}, {s3}},
      {{s0, h2, h3}, {s1, h2, h4}},
      {{s0}, {s1}, {s2}, silent, {s3}, {s4}},
      {{s2, s0, s1, s4, s5}},
      {{s0, h2, h4}, {s1, h2, h5}},
      {{s0, h4}, {s1, h5}, {s2}},
      {{s0}, {s1}, {s2}, {s3}, {s4}, {s5}},
      {{s0, h2, h4}, {s1, h2, h5}},
      {{s0}, {s1}, {s2}, {s3}, {s4, h6}, {s5, h7}},
  };
  const std::vector<std::vector<int16_t>> frames = {
      {3000, -5000, 7000, 11000, -13000, 17000, 19000, -23000},
      {-31000, 29000, -27000, -9000, 25000, -21000, -15000, 32767},
      {1, -1, -32768, 32767, 2, -2, 0, 1},
  };
  const std::vector<P<CChannelConverter>> converters = createChannelConverters();
  ASSERT_EQ(mappings.size(), converters.size());
  for (size_t i = 0; i < converters.size(); ++i) {
    const CChannelConverter& converter = *converters[i];
    SCOPED_TRACE(ovra::getClassName(typeid(converter)));
    ASSERT_EQ(mappings[i].size(), static_cast<size_t>(converter.getDstChannels()));
    for (const std::vector<int16_t>& frame : frames) {
      const std::vector<int16_t> source(frame.begin(), frame.begin() + converter.getSrcChannels());
      const std::vector<std::vector<int16_t>> planes = convertFrame(converter, source);
      for (size_t p = 0; p < planes.size(); ++p) {
        int16_t expected = 0;
        for (const Term& term : mappings[i][p])
          expected = mixOne(expected, frame[term.channel], term.attenuated);
        EXPECT_EQ(expected, planes[p][0]) << "plane " << p << " of frame " << frame[0];
      }
    }
  }
}

TEST(ChannelConvertersTest, StereoToMonoValues) {
  const P<CChannelConverter> toMono = find(2, 1, -1);
  const std::vector<int16_t> pcm = {20000, 20000, -20000, -20000, 20000, -20000, 32767, 32767};
  EXPECT_EQ((std::vector<int16_t>{27793, -27793, 0, 32767}), convert(*toMono, pcm, 2, 4)[0]);
}

TEST(ChannelConvertersTest, SixToStereoAttenuatesCentreAndSurrounds) {
  const P<CChannelConverter> toStereo = find(6, 2, -1);
  // The effects channel (3) takes no part.
  const auto planes = convertFrame(*toStereo, {10000, 0, 10000, 30000, 0, 0});
  EXPECT_EQ(14914, planes[0][0]);
  EXPECT_EQ(7071, planes[1][0]);
}

TEST(ChannelConvertersTest, MonoToThreeChannelsFeedsTheCentre) {
  const auto planes = convert(*find(1, 3, -1), {1000, -2000, 3000}, 1, 3);
  EXPECT_EQ((std::vector<int16_t>{0, 0, 0}), planes[0]);
  EXPECT_EQ((std::vector<int16_t>{0, 0, 0}), planes[1]);
  EXPECT_EQ((std::vector<int16_t>{1000, -2000, 3000}), planes[2]);
}

// Key 5 reads four channels as left, right, centre and one surround; the default as two
// front and two surround channels.
TEST(ChannelConvertersTest, FourToSixByLayout) {
  const std::vector<int16_t> frame = {100, 200, 300, 400};
  const auto centreAndSurround = convertFrame(*find(4, 6, 5), frame);
  EXPECT_EQ(300, centreAndSurround[2][0]);
  EXPECT_EQ(0, centreAndSurround[3][0]);
  EXPECT_EQ(400, centreAndSurround[4][0]);
  EXPECT_EQ(400, centreAndSurround[5][0]);
  const auto twoSurrounds = convertFrame(*find(4, 6, -1), frame);
  EXPECT_EQ(0, twoSurrounds[2][0]);
  EXPECT_EQ(0, twoSurrounds[3][0]);
  EXPECT_EQ(300, twoSurrounds[4][0]);
  EXPECT_EQ(400, twoSurrounds[5][0]);
}

TEST(ChannelConvertersTest, EightToStereoIgnoresEffectsAndRearChannels) {
  const P<CChannelConverter> toStereo = find(8, 2, -1);
  const auto quiet = convertFrame(*toStereo, {1000, 2000, 3000, 0, 4000, 5000, 0, 0});
  const auto loud = convertFrame(*toStereo, {1000, 2000, 3000, 32767, 4000, 5000, -32768, 32767});
  EXPECT_EQ(quiet, loud);
  EXPECT_EQ(convertFrame(*find(6, 2, -1), {1000, 2000, 3000, 0, 4000, 5000}), quiet);
}

TEST(ChannelConvertersTest, NoFramesWritesNothing) {
  const std::vector<int16_t> pcm(8, 1234);
  for (const P<CChannelConverter>& c : createChannelConverters()) {
    SCOPED_TRACE(ovra::getClassName(typeid(*c)));
    // convert() checks every plane's guard, which here is the whole plane.
    convert(*c, pcm, c->getSrcChannels(), 0);
    convert(*c, pcm, c->getSrcChannels(), -1);
  }
}

// Every converter fills every plane, frame after frame, and stops after the last frame.
TEST(ChannelConvertersTest, WritesEverySampleOfEveryPlane) {
  const int32_t frames = 37;
  for (const P<CChannelConverter>& c : createChannelConverters()) {
    SCOPED_TRACE(ovra::getClassName(typeid(*c)));
    const int32_t channels = c->getSrcChannels();
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 7 % 2000 + 1);
    const auto planes = convert(*c, pcm, channels, frames);
    for (size_t p = 0; p < planes.size(); ++p)
      for (int32_t f = 0; f < frames; ++f)
        ASSERT_NE(kUnwritten, planes[p][f]) << "plane " << p << " frame " << f;
    // Frame f of the block converts as the one frame on its own.
    for (int32_t f : {0, 1, frames - 1}) {
      const std::vector<int16_t> frame(pcm.begin() + f * channels,
                                       pcm.begin() + (f + 1) * channels);
      const auto alone = convertFrame(*c, frame);
      for (size_t p = 0; p < planes.size(); ++p) EXPECT_EQ(alone[p][0], planes[p][f]);
    }
  }
}

// The stride, not the channel count, steps from frame to frame: here the channels sit
// in frames of five samples, two of them padding that no converter reads.
TEST(ChannelConvertersTest, FollowsTheStride) {
  const std::vector<int16_t> pcm = {1, 2, 3, -1, -1, 4, 5, 6, -1, -1, 7, 8, 9, -1, -1};
  const auto three = convert(*find(3, 3, -1), pcm, 5, 3);
  EXPECT_EQ((std::vector<int16_t>{1, 4, 7}), three[0]);
  EXPECT_EQ((std::vector<int16_t>{2, 5, 8}), three[1]);
  EXPECT_EQ((std::vector<int16_t>{3, 6, 9}), three[2]);
  // Mono samples are copied in one run when they are contiguous, and stepped otherwise.
  EXPECT_EQ((std::vector<int16_t>{1, 2, 3, -1}), convert(*find(1, 1, -1), pcm, 1, 4)[0]);
  EXPECT_EQ((std::vector<int16_t>{1, 4, 7}), convert(*find(1, 1, -1), pcm, 5, 3)[0]);
}

}  // namespace
}  // namespace tvx2::samplerateconverter
