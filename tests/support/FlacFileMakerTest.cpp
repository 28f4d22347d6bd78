#include "tests/support/FlacFileMaker.h"

#include "tests/support/DecodedFlac.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {
namespace {

class FlacFileMakerTest : public ::testing::Test {
protected:
  TempFolder folder;
  const std::wstring path = folder.path() + L"\\a.flac";
};

bool reported(const DecodedFlac& flac, const std::string& error) {
  return std::find(flac.errors.begin(), flac.errors.end(), error) != flac.errors.end();
}

std::vector<int32_t> firstFrames(const std::vector<int32_t>& samples, uint32_t channels,
                                 uint64_t frames) {
  return std::vector<int32_t>(samples.begin(), samples.begin() + frames * channels);
}

TEST_F(FlacFileMakerTest, FilesDecodeToTheSamplesWritten) {
  struct Case {
    uint32_t rate, channels, bits;
    uint64_t frames;
  };
  const Case cases[] = {
      {44100, 2, 16, 44100 + 4100},  // past one second: the sines keep their phase
      {44100, 1, 16, 10000},        {8000, 1, 8, 10000},   {48000, 2, 12, 10000},
      {96000, 2, 24, 10000},        {44100, 6, 16, 10000}, {22050, 2, 4, 10000},
      {32000, 2, 20, 10000},        {11025, 8, 5, 3000},   {44100, 2, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.bits
                                    << " bits, " << c.frames << " frames");
    const FlacFileMaker maker(c.rate, c.channels, c.bits, c.frames);
    const FlacLayout layout = maker.write(path);
    const DecodedFlac flac = decodeFlacFile(path);
    EXPECT_TRUE(flac.hasStreamInfo);
    EXPECT_EQ(c.rate, flac.sampleRate);
    EXPECT_EQ(c.channels, flac.channels);
    EXPECT_EQ(c.bits, flac.bitsPerSample);
    EXPECT_EQ(c.frames, flac.totalSamples);
    EXPECT_EQ(maker.samples(), flac.samples);
    EXPECT_TRUE(flac.errors.empty());
    EXPECT_EQ("FLAC__STREAM_DECODER_END_OF_STREAM", flac.endState);
    EXPECT_TRUE(flac.md5Matches);
    EXPECT_EQ((c.frames + 4095) / 4096, layout.frameStarts.size());
  }
}

TEST_F(FlacFileMakerTest, SinesDifferByChannelAndReachEightyPercentOfFullScale) {
  const std::vector<int32_t> samples = FlacFileMaker(44100, 2, 16, 44100).samples();
  int32_t peak[2] = {0, 0};
  size_t differing = 0;
  for (size_t i = 0; i < samples.size(); i += 2) {
    for (int c = 0; c < 2; ++c) peak[c] = std::max(peak[c], samples[i + c]);
    differing += samples[i] != samples[i + 1];
  }
  EXPECT_EQ(26213, peak[0]);  // floor(0.8 * 32767), met at the crests of 440 Hz
  EXPECT_EQ(26213, peak[1]);
  EXPECT_GT(differing, samples.size() / 2 * 9 / 10);
  EXPECT_EQ(0, FlacFileMaker::sine(0, 0, 44100, 16));
  EXPECT_NE(0, FlacFileMaker::sine(0, 1, 44100, 16));  // the second channel starts later
}

TEST_F(FlacFileMakerTest, GivenSamplesAtTheEdgesOfTheirRange) {
  struct Case {
    uint32_t channels, bits;
    std::vector<int32_t> samples;
  };
  const Case cases[] = {
      {1, 8, {-128, 127, 0, -1, 1, 127, -128}},
      {2, 4, {-8, 7, 7, -8, 0, 0}},
      {2, 24, {-8388608, 8388607, 8388607, -8388608, 1, -1}},
      {1, 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    FlacFileMaker(44100, c.channels, c.bits, 999).withSamples(c.samples).write(path);
    const DecodedFlac flac = decodeFlacFile(path);
    EXPECT_EQ(c.samples, flac.samples);
    EXPECT_EQ(c.samples.size() / c.channels, flac.totalSamples);
    EXPECT_TRUE(flac.errors.empty());
  }
}

TEST_F(FlacFileMakerTest, SmallBlocksMakeManyFrames) {
  const FlacFileMaker maker =
      FlacFileMaker(44100, 2, 16, 1000).withSamples(std::vector<int32_t>(2000, 5));
  FlacFileMaker small = maker;
  const FlacLayout layout = small.withBlockSize(16).write(path);
  ASSERT_EQ(63u, layout.frameStarts.size());  // 62 whole blocks and 8 samples
  EXPECT_TRUE(std::is_sorted(layout.frameStarts.begin(), layout.frameStarts.end()));
  EXPECT_LT(layout.frameStarts.back(), layout.size);
  EXPECT_EQ(maker.samples(), decodeFlacFile(path).samples);
}

TEST_F(FlacFileMakerTest, WithoutTotalSamplesTheStreamInformationSaysZero) {
  const FlacFileMaker maker = FlacFileMaker(44100, 2, 16, 10000).withoutTotalSamples();
  maker.write(path);
  const DecodedFlac flac = decodeFlacFile(path);
  EXPECT_TRUE(flac.hasStreamInfo);
  EXPECT_EQ(0u, flac.totalSamples);
  EXPECT_EQ(maker.samples(), flac.samples);
  EXPECT_TRUE(flac.errors.empty());
}

// libFLAC, fed by a read callback alone, ends a cut file quietly at the last whole
// frame, and reports a frame cut short as lost sync.
TEST_F(FlacFileMakerTest, TruncatedFilesEndAtTheLastWholeFrame) {
  const FlacFileMaker maker(44100, 2, 16, 44100);
  const std::vector<int32_t> all = maker.samples();

  FlacLayout layout = maker.write(path);
  truncateFile(path, layout.frameStarts[5]);
  DecodedFlac flac = decodeFlacFile(path);
  EXPECT_EQ(firstFrames(all, 2, 5 * 4096), flac.samples);
  EXPECT_TRUE(flac.errors.empty());
  EXPECT_EQ(44100u, flac.totalSamples);
  EXPECT_FALSE(flac.md5Matches);

  maker.write(path);
  truncateFile(path, layout.frameStarts[5] + 100);
  flac = decodeFlacFile(path);
  EXPECT_EQ(firstFrames(all, 2, 5 * 4096), flac.samples);
  EXPECT_TRUE(reported(flac, "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC"));
  EXPECT_EQ("FLAC__STREAM_DECODER_END_OF_STREAM", flac.endState);

  maker.write(path);
  truncateFile(path, 20);  // inside the stream information
  flac = decodeFlacFile(path);
  EXPECT_FALSE(flac.hasStreamInfo);
  EXPECT_TRUE(flac.samples.empty());
}

// libFLAC reports the damaged frame, stands in silence for what it lost and finds the
// frames after it again.
TEST_F(FlacFileMakerTest, DamageInTheMiddleIsReportedAndTheFramesAroundItSurvive) {
  const FlacFileMaker maker(44100, 2, 16, 44100);
  const std::vector<int32_t> all = maker.samples();
  const FlacLayout layout = maker.write(path);
  damageFile(path, layout.frameStarts[5] + 100, 16);
  const DecodedFlac flac = decodeFlacFile(path);
  EXPECT_TRUE(reported(flac, "FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH"));
  EXPECT_FALSE(flac.md5Matches);
  ASSERT_EQ(all.size(), flac.samples.size());
  EXPECT_EQ(firstFrames(all, 2, 5 * 4096), firstFrames(flac.samples, 2, 5 * 4096));
  const size_t lastFrame = 10 * 4096 * 2;
  EXPECT_TRUE(std::equal(all.begin() + lastFrame, all.end(), flac.samples.begin() + lastFrame));
  EXPECT_FALSE(std::equal(all.begin(), all.end(), flac.samples.begin()));
}

// Outside the subset: 32-bit samples, the highest rate of the subset, and frames longer
// than it allows.
TEST_F(FlacFileMakerTest, WritesFilesOutsideTheSubset) {
  struct Case {
    uint32_t rate, channels, bits, blockSize;
    uint64_t frames;
    size_t frameCount;
  };
  const Case cases[] = {
      {44100, 2, 32, 0, 10000, 3},
      {655350, 2, 16, 0, 10000, 3},
      {22050, 2, 16, 65535, 140000, 3},
      {11025, 1, 16, 32768, 70000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, " << c.bits << " bits, blocks of " << c.blockSize);
    FlacFileMaker maker(c.rate, c.channels, c.bits, c.frames);
    if (c.blockSize) maker.withBlockSize(c.blockSize);
    EXPECT_EQ(c.frameCount, maker.write(path).frameStarts.size());
    const DecodedFlac flac = decodeFlacFile(path);
    EXPECT_EQ(c.rate, flac.sampleRate);
    EXPECT_EQ(c.bits, flac.bitsPerSample);
    EXPECT_EQ(maker.samples(), flac.samples);
    EXPECT_TRUE(flac.errors.empty());
    EXPECT_TRUE(flac.md5Matches);
  }
}

TEST_F(FlacFileMakerTest, RefusesWhatItCannotWrite) {
  const std::vector<std::function<void()>> refused = {
      [] { FlacFileMaker(0, 2, 16, 1); },
      [] { FlacFileMaker(44100, 0, 16, 1); },
      [] { FlacFileMaker(44100, 9, 16, 1); },
      [] { FlacFileMaker(44100, 2, 3, 1); },
      [] { FlacFileMaker(44100, 2, 33, 1); },
      [] {
        FlacFileMaker(44100, 2, 16, 1).withSamples({1, 2, 3});
      },
      [] { FlacFileMaker(44100, 1, 8, 1).withSamples({128}); },
      [] { FlacFileMaker(44100, 1, 8, 1).withSamples({-129}); },
  };
  for (size_t i = 0; i < refused.size(); ++i)
    EXPECT_THROW(refused[i](), std::invalid_argument) << i;

  EXPECT_THROW(FlacFileMaker(44100, 2, 16, 1).write(path + L"\\missing\\b.flac"),
               std::runtime_error);
  EXPECT_THROW(decodeFlacFile(path), std::runtime_error);  // not written yet
  EXPECT_THROW(truncateFile(path, 0), std::runtime_error);

  const uint64_t size = FlacFileMaker(44100, 2, 16, 100).write(path).size;
  EXPECT_THROW(truncateFile(path, size), std::runtime_error);
  EXPECT_THROW(damageFile(path, size - 3, 4), std::runtime_error);
  EXPECT_THROW(damageFile(path, size + 1, 0), std::runtime_error);
  EXPECT_THROW(damageFile(path, 4, ~uint64_t(0)), std::runtime_error);
  EXPECT_EQ(100u, decodeFlacFile(path).totalSamples);  // the refusals changed nothing
}

TEST(DecodedFlacTest, Pcm16ShiftsEveryWidthToSixteenBits) {
  struct Case {
    uint32_t bits;
    std::vector<int32_t> samples;
    std::vector<int16_t> pcm;
  };
  const Case cases[] = {
      {4, {-8, 7, 1}, {-32768, 28672, 4096}},
      {8, {-128, 127, -1}, {-32768, 32512, -256}},
      {16, {-32768, 32767, 0}, {-32768, 32767, 0}},
      {20, {-524288, 524287, -1}, {-32768, 32767, -1}},
      {24, {-8388608, 8388607, 255}, {-32768, 32767, 0}},
      {32, {INT32_MIN, INT32_MAX, 65535}, {-32768, 32767, 0}},
  };
  for (const Case& c : cases) {
    DecodedFlac flac;
    flac.bitsPerSample = c.bits;
    flac.samples = c.samples;
    EXPECT_EQ(c.pcm, flac.pcm16()) << c.bits;
  }
}

}  // namespace
}  // namespace testsupport
