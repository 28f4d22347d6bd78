// The audio stream of the real qbvnFLAC.dll, loaded as a host loads it: FLAC files made
// with libFLAC's encoder, read as 44,100 Hz 16-bit stereo and compared with libFLAC's
// own decode; duration, length, skips, restarts, the end of the data, the error flag,
// and null pointers from the host.
#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"

#include "tests/support/CommittedMemory.h"
#include "tests/support/DecodedFlac.h"
#include "tests/support/FlacFileMaker.h"
#include "tests/support/Plugin.h"
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::Ref;
using testsupport::decodeFlacFile;
using testsupport::fileUri;
using testsupport::FlacFileMaker;
using testsupport::FlacLayout;
using testsupport::Plugin;
using testsupport::TempFolder;

using Bytes = std::vector<uint8_t>;

constexpr UINT32 kSecond = 176400;

Bytes bytesOf(const std::vector<int16_t>& samples) {
  Bytes bytes(samples.size() * 2);
  if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

Bytes slice(const Bytes& bytes, size_t from, size_t count) {
  return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// The format triple that every read reports.
void expectHostFormat(const UINT32 format[HVF_FORMAT_FIELDS]) {
  EXPECT_EQ(2u, format[HVF_FORMAT_CHANNELS]);
  EXPECT_EQ(16u, format[HVF_FORMAT_BITS_PER_SAMPLE]);
  EXPECT_EQ(44100u, format[HVF_FORMAT_SAMPLE_RATE]);
}

// What reading a stream to its end gave: the PCM of the successful reads, and how many
// reads failed on the way.
struct ReadOutcome {
  Bytes pcm;
  int failures = 0;
};

// Reads pieces of `piece` bytes until a read brings none; a failed read goes on to the
// next. Every successful read must report the host format; a failed one must leave
// `got` at 0.
ReadOutcome readToEnd(IHVFAudioStream* stream, UINT32 piece) {
  ReadOutcome outcome;
  Bytes buffer(piece);
  for (int reads = 0; reads < 100000; ++reads) {
    UINT32 got = 12345, format[HVF_FORMAT_FIELDS] = {};
    const HRESULT result = stream->Read(buffer.data(), piece, &got, format);
    if (result != S_OK) {
      EXPECT_EQ(E_FAIL, result);
      EXPECT_EQ(0u, got);
      if (++outcome.failures > 100) break;
      continue;
    }
    expectHostFormat(format);
    EXPECT_LE(got, piece);
    if (got == 0) return outcome;
    outcome.pcm.insert(outcome.pcm.end(), buffer.begin(), buffer.begin() + got);
  }
  ADD_FAILURE() << "the reads did not come to an end";
  return outcome;
}

UINT32 isEnd(IHVFAudioStream* stream) {
  UINT32 end = 99;
  EXPECT_EQ(S_OK, stream->IsEnd(&end));
  return end;
}

UINT32 hasError(IHVFAudioStream* stream) {
  UINT32 error = 99;
  EXPECT_EQ(S_OK, stream->HasError(&error));
  return error;
}

// One read of `bytes` bytes; `got` of a successful read.
Bytes readSome(IHVFAudioStream* stream, UINT32 bytes, HRESULT expected = S_OK) {
  Bytes buffer(bytes);
  UINT32 got = 0, format[HVF_FORMAT_FIELDS] = {};
  EXPECT_EQ(expected, stream->Read(buffer.data(), bytes, &got, format));
  buffer.resize(got);
  return buffer;
}

UINT32 skipSecond(IHVFAudioStream* stream) {
  UINT32 got = 12345, format[HVF_FORMAT_FIELDS] = {};
  EXPECT_EQ(S_OK, stream->SkipSecond(&got, format));
  expectHostFormat(format);
  return got;
}

class CFlacAudioStreamTest : public ::testing::Test {
protected:
  explicit CFlacAudioStreamTest(const wchar_t* dll = L"qbvnFLAC.dll")
      : plugin(dll), source(plugin.createSource()) {}

  // A FLAC file of sines, written into the folder.
  std::wstring write(const std::wstring& name, const FlacFileMaker& maker,
                     FlacLayout* layout = nullptr) {
    const std::wstring path = folder.path() + L"\\" + name;
    const FlacLayout written = maker.write(path);
    if (layout) *layout = written;
    return path;
  }
  std::wstring write(const std::wstring& name, uint32_t rate, uint32_t channels, uint32_t bits,
                     uint64_t frames) {
    return write(name, FlacFileMaker(rate, channels, bits, frames));
  }

  Ref<IHVFAudioStream> open(const std::wstring& path) {
    Ref<IHVFAudioStream> stream;
    EXPECT_EQ(S_OK, source->OpenStream(fileUri(path).c_str(), stream.out()));
    return stream;
  }

  TempFolder folder;
  Plugin plugin;
  Ref<IHVFAudioSource> source;
};

TEST_F(CFlacAudioStreamTest, ItDeliversA44100Hz16BitStereoFileAsLibFlacDecodesIt) {
  // 10.5 seconds.
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 463050);
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  UINT64 milliseconds = 0, length = 0;
  ASSERT_EQ(S_OK, stream->GetDurationMs(&milliseconds));
  EXPECT_EQ(10500u, milliseconds);
  ASSERT_EQ(S_OK, stream->GetLength(&length));
  EXPECT_EQ(1852200u, length);
  EXPECT_EQ(0u, isEnd(stream.get()));

  // Pieces that split samples and frames anywhere.
  const ReadOutcome outcome = readToEnd(stream.get(), 9999);
  EXPECT_EQ(0, outcome.failures);
  EXPECT_EQ(1852200u, outcome.pcm.size());
  EXPECT_TRUE(outcome.pcm == bytesOf(decodeFlacFile(path).pcm16()));
  EXPECT_EQ(1u, isEnd(stream.get()));
  EXPECT_EQ(0u, hasError(stream.get()));
  // At the end every read succeeds with nothing.
  EXPECT_TRUE(readSome(stream.get(), 4000).empty());
}

TEST_F(CFlacAudioStreamTest, TheEndShowsOnceTheDecoderHasMetIt) {
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 44100);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());
  ASSERT_EQ(kSecond, expected.size());

  // Exactly what remains: all of it, but the decoder has not yet read past the last frame.
  Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(readSome(stream.get(), kSecond) == expected);
  EXPECT_EQ(0u, isEnd(stream.get()));
  EXPECT_TRUE(readSome(stream.get(), kSecond).empty());
  EXPECT_EQ(1u, isEnd(stream.get()));

  // More than remains: the rest, and the end at once.
  stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(readSome(stream.get(), kSecond + 100) == expected);
  EXPECT_EQ(1u, isEnd(stream.get()));

  // More than a signed 32-bit count can say: as much as there is.
  stream = open(path);
  ASSERT_TRUE(stream);
  Bytes buffer(kSecond + 100);
  UINT32 got = 0, format[HVF_FORMAT_FIELDS] = {};
  ASSERT_EQ(S_OK, stream->Read(buffer.data(), 0xFFFFFFFFu, &got, format));
  EXPECT_EQ(kSecond, got);
  buffer.resize(got);
  EXPECT_TRUE(buffer == expected);
  EXPECT_EQ(0u, hasError(stream.get()));
}

TEST_F(CFlacAudioStreamTest, SkipSecondSkipsOneSecondAndOnlyWhatRemainsAtTheEnd) {
  // 2.5 seconds.
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 110250);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());

  Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_EQ(kSecond, skipSecond(stream.get()));
  EXPECT_TRUE(readSome(stream.get(), 1000) == slice(expected, kSecond, 1000));

  stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_EQ(kSecond, skipSecond(stream.get()));
  EXPECT_EQ(kSecond, skipSecond(stream.get()));
  EXPECT_EQ(kSecond / 2, skipSecond(stream.get()));
  EXPECT_EQ(0u, skipSecond(stream.get()));
  EXPECT_EQ(1u, isEnd(stream.get()));
  EXPECT_EQ(0u, hasError(stream.get()));
}

TEST_F(CFlacAudioStreamTest, ResetStartsAgainAtTheBeginning) {
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 88200);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(readSome(stream.get(), 50000) == slice(expected, 0, 50000));
  ASSERT_EQ(S_OK, stream->Reset());
  EXPECT_TRUE(readToEnd(stream.get(), 65536).pcm == expected);
  EXPECT_EQ(1u, isEnd(stream.get()));
  ASSERT_EQ(S_OK, stream->Reset());
  EXPECT_EQ(0u, isEnd(stream.get()));
  EXPECT_EQ(kSecond, skipSecond(stream.get()));
  EXPECT_TRUE(readToEnd(stream.get(), 4096).pcm == slice(expected, kSecond, kSecond));
}

// The file can no longer be opened (its folder was renamed while the stream holds it):
// Reset fails, sets the flag, and the old pipeline reads on from where it was. Wine lets
// a folder be renamed while a file in it is open; Windows does not.
TEST_F(CFlacAudioStreamTest, AResetThatCannotOpenTheFileKeepsTheOldPipeline) {
  const std::wstring sub = folder.path() + L"\\sub";
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  const std::wstring path = write(L"sub\\a.flac", 44100, 2, 16, 88200);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(readSome(stream.get(), 50000) == slice(expected, 0, 50000));
  if (!MoveFileW(sub.c_str(), (folder.path() + L"\\moved").c_str()))
    GTEST_SKIP() << "the folder of an open file cannot be renamed here";

  EXPECT_EQ(E_FAIL, stream->Reset());
  EXPECT_EQ(1u, hasError(stream.get()));
  EXPECT_TRUE(readToEnd(stream.get(), 65536).pcm ==
              slice(expected, 50000, expected.size() - 50000));
  EXPECT_EQ(1u, hasError(stream.get()));
}

// A frame damaged in the middle of the file: the read that meets it fails and sets the
// flag; reading goes on with libFLAC's own recovery, and in the end the reads have
// delivered what libFLAC itself decodes of the file. Reset clears the flag.
TEST_F(CFlacAudioStreamTest, ADamagedFrameFailsItsReadAndSetsTheErrorFlagUntilReset) {
  FlacLayout layout;
  const std::wstring path = write(L"a.flac", FlacFileMaker(44100, 2, 16, 132300), &layout);
  ASSERT_GT(layout.frameStarts.size(), 20u);
  testsupport::damageFile(path, layout.frameStarts[16] + 200, 32);
  const testsupport::DecodedFlac reference = decodeFlacFile(path);
  ASSERT_FALSE(reference.errors.empty());

  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_EQ(0u, hasError(stream.get()));
  const ReadOutcome outcome = readToEnd(stream.get(), 16384);
  EXPECT_GE(outcome.failures, 1);
  EXPECT_TRUE(outcome.pcm == bytesOf(reference.pcm16()));
  EXPECT_EQ(1u, hasError(stream.get()));
  EXPECT_EQ(1u, isEnd(stream.get()));

  ASSERT_EQ(S_OK, stream->Reset());
  EXPECT_EQ(0u, hasError(stream.get()));
  EXPECT_TRUE(readSome(stream.get(), 16 * 16384) ==
              slice(bytesOf(reference.pcm16()), 0, 16 * 16384));
  EXPECT_EQ(0u, hasError(stream.get()));
}

// A file cut in the middle of a frame ends with the last whole frame, as libFLAC decodes it.
TEST_F(CFlacAudioStreamTest, ATruncatedFileEndsWhereItsFramesEnd) {
  FlacLayout layout;
  const std::wstring path = write(L"a.flac", FlacFileMaker(44100, 2, 16, 88200), &layout);
  ASSERT_GT(layout.frameStarts.size(), 12u);
  testsupport::truncateFile(path, layout.frameStarts[12] + 300);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());
  ASSERT_GE(expected.size(), 12u * 4096 * 4);

  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  const ReadOutcome outcome = readToEnd(stream.get(), 10000);
  EXPECT_TRUE(outcome.pcm == expected) << outcome.pcm.size() << " bytes, not " << expected.size();
  EXPECT_EQ(1u, isEnd(stream.get()));
}

// Two seconds of other formats: the stream converts them to 44,100 Hz 16-bit stereo.
TEST_F(CFlacAudioStreamTest, OtherFormatsAreDeliveredAs44100Hz16BitStereo) {
  struct Case {
    uint32_t rate, channels, bits;
  };
  const Case cases[] = {{44100, 1, 16}, {44100, 2, 8},  {44100, 2, 12},
                        {44100, 2, 24}, {48000, 2, 16}, {44100, 6, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                 std::to_string(c.bits) + " bits");
    const std::wstring path = write(L"a.flac", c.rate, c.channels, c.bits, 2 * c.rate);
    const Ref<IHVFAudioStream> stream = open(path);
    ASSERT_TRUE(stream);
    UINT64 milliseconds = 0, length = 0;
    ASSERT_EQ(S_OK, stream->GetDurationMs(&milliseconds));
    EXPECT_EQ(2000u, milliseconds);
    ASSERT_EQ(S_OK, stream->GetLength(&length));
    EXPECT_EQ(2 * kSecond, length);
    const ReadOutcome outcome = readToEnd(stream.get(), 8192);
    EXPECT_EQ(0, outcome.failures);
    EXPECT_EQ(0u, hasError(stream.get()));
    ASSERT_EQ(0u, outcome.pcm.size() % 4);

    const size_t frames = outcome.pcm.size() / 4;
    std::vector<int16_t> pcm(frames * 2);
    std::memcpy(pcm.data(), outcome.pcm.data(), outcome.pcm.size());
    if (c.rate == 44100 && c.bits == 16 && c.channels > 2) {
      // Front left and right are kept as they are; no converter is needed.
      const std::vector<int16_t> all = decodeFlacFile(path).pcm16();
      std::vector<int16_t> front;
      for (size_t i = 0; i < all.size(); i += c.channels)
        front.insert(front.end(), {all[i], all[i + 1]});
      EXPECT_TRUE(pcm == front);
      continue;
    }
    // Converted: the whole length (the end drains the converter), and the signal of the
    // file's first channels, at 44,100 Hz and at the full 16-bit level.
    EXPECT_EQ(2 * kSecond, outcome.pcm.size());
    for (uint32_t channel = 0; channel < 2; ++channel) {
      const uint32_t from = c.channels == 1 ? 0 : channel;
      double both = 0, ours = 0, theirs = 0;
      for (size_t i = 0; i < frames; ++i) {
        const double got = pcm[2 * i + channel];
        const double want = FlacFileMaker::sine(i, from, 44100, 16);
        both += got * want;
        ours += got * got;
        theirs += want * want;
      }
      SCOPED_TRACE("channel " + std::to_string(channel));
      EXPECT_GT(both / std::sqrt(ours * theirs), 0.99);
      EXPECT_NEAR(1.0, std::sqrt(ours / theirs), 0.05);
    }
  }
}

// Files whose every frame resamples to more than one conversion's output (96,000 samples
// per channel): low rates, long frames. Each is delivered whole, GetLength to within the
// resampler's edge, and as the same samples in frames short enough not to overflow.
TEST_F(CFlacAudioStreamTest, FramesThatResampleToMoreThanOneConversionAreDeliveredWhole) {
  struct Case {
    uint32_t rate, channels, blockSize, shortBlockSize;
  };
  const Case cases[] = {{22050, 2, 65535, 4096}, {11025, 1, 32768, 4096}, {1000, 2, 4096, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) +
                 " channels, blocks of " + std::to_string(c.blockSize));
    // A minute, as the failure was first seen.
    const uint64_t frames = 60 * uint64_t(c.rate);
    FlacFileMaker maker(c.rate, c.channels, 16, frames);
    const std::wstring longFrames = write(L"long.flac", maker.withBlockSize(c.blockSize));
    const Ref<IHVFAudioStream> stream = open(longFrames);
    ASSERT_TRUE(stream);
    UINT64 length = 0;
    ASSERT_EQ(S_OK, stream->GetLength(&length));
    EXPECT_EQ(60 * kSecond, length);
    const ReadOutcome outcome = readToEnd(stream.get(), 65536);
    EXPECT_EQ(0, outcome.failures);
    EXPECT_EQ(0u, hasError(stream.get()));
    EXPECT_EQ(1u, isEnd(stream.get()));
    EXPECT_NEAR(double(length), double(outcome.pcm.size()), 4.0 * 8);

    const std::wstring shortFrames = write(L"short.flac", maker.withBlockSize(c.shortBlockSize));
    const Ref<IHVFAudioStream> reference = open(shortFrames);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(readToEnd(reference.get(), 65536).pcm == outcome.pcm);
  }
}

// A 1 Hz file, as FLAC allows, of silent frames of 65,535 samples: each resamples to
// about 2.9 billion samples. Read for 300 MB, the stream's committed memory stays flat:
// the source hands out the converter's output before it decodes the next frame.
TEST_F(CFlacAudioStreamTest, AOneHertzFileStreamsInBoundedMemory) {
  const uint64_t frames = 1000 * uint64_t(65535);
  const std::wstring path =
      write(L"slow.flac", FlacFileMaker(1, 1, 16, frames).withSilence().withBlockSize(65535));
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  UINT64 length = 0;
  ASSERT_EQ(S_OK, stream->GetLength(&length));
  EXPECT_EQ(frames * kSecond, length);

  const UINT32 piece = 65536;
  const UINT32 reads = 300 * 1024 * 1024 / piece;
  // The stream's own blocks are made in its first reads.
  const UINT32 settling = 256;
  Bytes buffer(piece);
  uint64_t settled = 0, most = 0;
  for (UINT32 r = 0; r < reads; ++r) {
    UINT32 got = 0, format[HVF_FORMAT_FIELDS] = {};
    ASSERT_EQ(S_OK, stream->Read(buffer.data(), piece, &got, format)) << "read " << r;
    ASSERT_EQ(piece, got) << "read " << r;
    if (r == settling) settled = testsupport::committedPrivateBytes();
    if (r > settling && r % 64 == 0) most = std::max(most, testsupport::committedPrivateBytes());
  }
  EXPECT_LT(most, settled + 48 * 1024 * 1024) << settled << " bytes, then up to " << most;
  // Silence in, silence out.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(0u, hasError(stream.get()));
}

TEST_F(CFlacAudioStreamTest, AFreshStreamFollowsComsRulesAndItsReservedSlotsDoNothing) {
  const Ref<IHVFAudioStream> stream = open(write(L"a.flac", 44100, 2, 16, 4410));
  ASSERT_TRUE(stream);
  EXPECT_EQ(0u, hasError(stream.get()));
  UINT32 value = 99;
  EXPECT_EQ(S_OK, stream->Method10(&value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(S_OK, stream->Method8(7));
  EXPECT_EQ(S_OK, stream->Method9(7, 8));
  EXPECT_EQ(S_OK, stream->Method13());

  for (const IID* iid : {&IID_IHVFAudioSource, &IID_IHVFFileTypeSet, &IID_IHVFFileType}) {
    void* out = &out;
    EXPECT_EQ(E_NOINTERFACE, stream->QueryInterface(*iid, &out));
    EXPECT_EQ(nullptr, out);
  }
  for (const IID* iid : {&IID_IUnknown, &IID_IHVFAudioStream}) {
    void* out = nullptr;
    ASSERT_EQ(S_OK, stream->QueryInterface(*iid, &out));
    EXPECT_EQ(stream.get(), out);
    EXPECT_EQ(1u, stream->Release());
  }
  EXPECT_EQ(2u, stream->AddRef());
  EXPECT_EQ(1u, stream->Release());
}

TEST_F(CFlacAudioStreamTest, NullPointersAreRefusedWithoutWritingOrSettingTheFlag) {
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 44100);
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  Bytes buffer(kSecond);
  UINT32 got = 77, format[HVF_FORMAT_FIELDS] = {5, 6, 7};
  struct Case {
    const char* call;
    HRESULT result;
  };
  const Case cases[] = {
      {"QueryInterface", stream->QueryInterface(IID_IUnknown, nullptr)},
      {"Read(buffer null)", stream->Read(nullptr, 100, &got, format)},
      {"Read(got null)", stream->Read(buffer.data(), 100, nullptr, format)},
      {"Read(format null)", stream->Read(buffer.data(), 100, &got, nullptr)},
      {"SkipSecond(got null)", stream->SkipSecond(nullptr, format)},
      {"SkipSecond(format null)", stream->SkipSecond(&got, nullptr)},
      {"GetDurationMs", stream->GetDurationMs(nullptr)},
      {"GetLength", stream->GetLength(nullptr)},
      {"Method10", stream->Method10(nullptr)},
      {"IsEnd", stream->IsEnd(nullptr)},
      {"HasError", stream->HasError(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(E_INVALIDARG, c.result) << c.call;
  EXPECT_EQ(77u, got);
  EXPECT_EQ(5u, format[0]);
  EXPECT_EQ(0u, hasError(stream.get()));
  // Nothing was read or skipped either.
  EXPECT_TRUE(readSome(stream.get(), kSecond) == bytesOf(decodeFlacFile(path).pcm16()));
}

// Streams hold no reference to their source, nor it to them.
TEST_F(CFlacAudioStreamTest, AStreamOutlivesItsSource) {
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 44100);
  Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  EXPECT_EQ(0u, source.detach()->Release());
  EXPECT_TRUE(readToEnd(stream.get(), 4096).pcm == bytesOf(decodeFlacFile(path).pcm16()));
  EXPECT_EQ(0u, stream.detach()->Release());
}

// After the PCM of the frames before a failure, which a Read returns with S_OK, the next
// Read fails and sets the flag; the data then ends, and Reset starts over.
void expectPcmThenFailureThenEnd(IHVFAudioStream* stream, const Bytes& before) {
  UINT64 length = 0;
  ASSERT_EQ(S_OK, stream->GetLength(&length));
  if (!before.empty()) {
    EXPECT_TRUE(readSome(stream, UINT32(length)) == before);
    EXPECT_EQ(0u, hasError(stream));
    EXPECT_EQ(0u, isEnd(stream));
  }
  EXPECT_TRUE(readSome(stream, 4096, E_FAIL).empty());
  EXPECT_EQ(1u, hasError(stream));
  EXPECT_TRUE(readSome(stream, 4096).empty());
  EXPECT_EQ(1u, isEnd(stream));
  EXPECT_EQ(1u, hasError(stream));

  ASSERT_EQ(S_OK, stream->Reset());
  EXPECT_EQ(0u, hasError(stream));
  const ReadOutcome again = readToEnd(stream, 9999);
  EXPECT_TRUE(again.pcm == before);
  EXPECT_EQ(1, again.failures);
  EXPECT_EQ(1u, hasError(stream));
  EXPECT_EQ(1u, isEnd(stream));
}

// A file cut where a frame begins, or where the frames begin, has fewer samples than its
// stream information announces: libFLAC meets no damage, but the end is a failure.
TEST_F(CFlacAudioStreamTest, AFileCutBetweenFramesFailsAfterThePcmBeforeTheCut) {
  for (size_t frame : {size_t(0), size_t(12)}) {
    SCOPED_TRACE(frame);
    FlacLayout layout;
    const std::wstring path = write(L"a.flac", FlacFileMaker(44100, 2, 16, 20 * 4096), &layout);
    testsupport::truncateFile(path, layout.frameStarts[frame]);
    const Bytes before = bytesOf(decodeFlacFile(path).pcm16());
    ASSERT_EQ(frame * 4096 * 4, before.size());

    const Ref<IHVFAudioStream> stream = open(path);
    ASSERT_TRUE(stream);
    UINT64 length = 0;
    ASSERT_EQ(S_OK, stream->GetLength(&length));
    EXPECT_EQ(20u * 4096 * 4, length);
    expectPcmThenFailureThenEnd(stream.get(), before);
  }
}

// Damage inside a frame: the Read that meets it returns what came before with S_OK, the
// next one fails, and reading goes on after it.
TEST_F(CFlacAudioStreamTest, TheReadThatMeetsDamageReturnsThePcmBeforeIt) {
  FlacLayout layout;
  const std::wstring path = write(L"a.flac", FlacFileMaker(44100, 2, 16, 20 * 4096), &layout);
  testsupport::damageFile(path, layout.frameStarts[8] + 200, 32);
  const Bytes all = bytesOf(decodeFlacFile(path).pcm16());

  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  const Bytes first = readSome(stream.get(), UINT32(all.size()));
  EXPECT_GE(first.size(), 8u * 4096 * 4);
  EXPECT_LT(first.size(), all.size());
  EXPECT_TRUE(first == slice(all, 0, first.size()));
  EXPECT_EQ(0u, hasError(stream.get()));
  EXPECT_TRUE(readSome(stream.get(), 4096, E_FAIL).empty());
  EXPECT_EQ(1u, hasError(stream.get()));
  const ReadOutcome rest = readToEnd(stream.get(), 16384);
  EXPECT_EQ(0, rest.failures);
  EXPECT_TRUE(rest.pcm == slice(all, first.size(), all.size() - first.size()));
}

// The plug-in built with a way to make the reads of a file fail from an offset on (the
// DLL has a stream manager of its own, which only its own code reaches).
class CFlacAudioStreamReadFaultTest : public CFlacAudioStreamTest {
protected:
  CFlacAudioStreamReadFaultTest() : CFlacAudioStreamTest(L"qbvnFLAC_read_faults.dll") {}

  void failReadsFrom(const std::wstring& path, uint64_t offset) {
    plugin.function<void (*)(const wchar_t*, uint64_t)>("failReadsFrom")(path.c_str(), offset);
  }
};

// A lost share or a bad sector in the middle of the file: the frames read before it are
// delivered, then the Read that meets the failure fails with the flag set, as for damage.
TEST_F(CFlacAudioStreamReadFaultTest, AReadErrorInTheMiddleFailsAfterThePcmBeforeIt) {
  FlacLayout layout;
  const std::wstring path = write(L"a.flac", FlacFileMaker(44100, 2, 16, 20 * 4096), &layout);
  const std::wstring other = write(L"b.flac", 44100, 2, 16, 4096);
  const Bytes all = bytesOf(decodeFlacFile(path).pcm16());
  failReadsFrom(path, layout.frameStarts[10] + 500);

  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  expectPcmThenFailureThenEnd(stream.get(), slice(all, 0, 10 * 4096 * 4));

  // Only that file fails.
  const Ref<IHVFAudioStream> fine = open(other);
  ASSERT_TRUE(fine);
  EXPECT_TRUE(readToEnd(fine.get(), 9999).pcm == bytesOf(decodeFlacFile(other).pcm16()));
  EXPECT_EQ(0u, hasError(fine.get()));

  // Failing in the metadata, the file does not open.
  failReadsFrom(path, 20);
  Ref<IHVFAudioStream> none;
  EXPECT_EQ(E_FAIL, source->OpenStream(fileUri(path).c_str(), none.out()));
  EXPECT_FALSE(none);
}

// A host that loops a track by Reset: each Reset logs its opening and closing in the
// stream's media context, whose log keeps only the newest entries, so the process's
// committed memory stays flat however often it runs.
TEST_F(CFlacAudioStreamTest, ResetsLeaveTheCommittedMemoryFlat) {
  const std::wstring path = write(L"a.flac", 44100, 2, 16, 4096);
  const Bytes expected = bytesOf(decodeFlacFile(path).pcm16());
  const Ref<IHVFAudioStream> stream = open(path);
  ASSERT_TRUE(stream);
  // Past the first few thousand the log is full and every heap has grown to its size.
  uint64_t settled = 0;
  for (int reset = 1; reset <= 20000; ++reset) {
    ASSERT_EQ(S_OK, stream->Reset()) << reset;
    if (reset == 3000) settled = testsupport::committedPrivateBytes();
  }
  const uint64_t last = testsupport::committedPrivateBytes();
  // A log that kept every entry grew by some 45 MB over these 17,000 Resets.
  EXPECT_LT(last, settled + 8 * 1024 * 1024) << settled << " bytes, then " << last;
  EXPECT_TRUE(readToEnd(stream.get(), 9999).pcm == expected);
}
// The signal of the format table's files: a tone per channel (220 Hz, 330 Hz, ...), low
// enough for every rate down to 1,000 Hz, at 80% of full scale.
double toneAt(double seconds, uint32_t channel) {
  const double pi = 3.14159265358979323846;
  return 0.8 * std::sin(2 * pi * 110.0 * (channel + 2) * seconds + 0.7 * channel);
}

std::vector<int32_t> toneSamples(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t frames) {
  const double highest = std::ldexp(1.0, int(bits) - 1) - 1;
  std::vector<int32_t> samples;
  samples.reserve(frames * channels);
  for (uint64_t i = 0; i < frames; ++i)
    for (uint32_t c = 0; c < channels; ++c)
      samples.push_back(int32_t(std::lround(highest * toneAt(double(i) / rate, c))));
  return samples;
}

std::vector<int16_t> samplesOf(const Bytes& pcm) {
  std::vector<int16_t> samples(pcm.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  return samples;
}

// Every kind of file the host may meet, through the real DLL, against libFLAC's own decode
// of it: bit for bit where the plug-in converts nothing (44,100 Hz, 9 to 16 bits, two
// channels or more of which the first two are kept), within the resampler's tolerance
// where it converts the rate, the sample size or mono to stereo. The rows at 1,000,
// 11,025 and 22,050 Hz with long frames make the converter give more than one call's
// output from every frame.
TEST_F(CFlacAudioStreamTest, EveryFormatIsDeliveredAsLibFlacDecodesIt) {
  struct Case {
    uint32_t rate, channels, bits;
    double seconds;
    uint32_t blockSize;  // 0: the encoder's 4,096
  };
  const Case cases[] = {
      // Channels.
      {44100, 3, 16, 2, 0},
      {44100, 4, 16, 2, 0},
      {44100, 5, 16, 2, 0},
      {44100, 6, 16, 2, 0},
      {44100, 7, 16, 2, 0},
      {44100, 8, 16, 2, 0},
      {44100, 1, 16, 2, 0},
      // Sample sizes.
      {44100, 2, 8, 2, 0},
      {44100, 2, 12, 2, 0},
      {44100, 2, 20, 2, 0},
      {44100, 2, 24, 2, 0},
      {44100, 2, 32, 2, 0},
      // Rates.
      {8000, 2, 16, 2, 0},
      {11025, 2, 16, 2, 0},
      {16000, 1, 16, 2, 0},
      {22050, 2, 16, 2, 0},
      {32000, 2, 16, 2, 0},
      {48000, 2, 16, 2, 0},
      {88200, 2, 16, 2, 0},
      {96000, 2, 24, 2, 0},
      {192000, 2, 24, 2, 0},
      {384000, 2, 16, 2, 0},
      {655350, 2, 16, 2, 0},
      // Low rates and long frames.
      {22050, 2, 16, 10, 65535},
      {11025, 1, 16, 10, 32768},
      {1000, 2, 16, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                 std::to_string(c.bits) + " bits, blocks of " + std::to_string(c.blockSize));
    const uint64_t frames = uint64_t(c.seconds * c.rate);
    FlacFileMaker maker(c.rate, c.channels, c.bits, 0);
    maker.withSamples(toneSamples(c.rate, c.channels, c.bits, frames));
    if (c.blockSize) maker.withBlockSize(c.blockSize);
    const std::wstring path = write(L"a.flac", maker);
    const testsupport::DecodedFlac reference = decodeFlacFile(path);
    ASSERT_TRUE(reference.errors.empty());
    ASSERT_EQ(maker.samples(), reference.samples);

    const Ref<IHVFAudioStream> stream = open(path);
    ASSERT_TRUE(stream);
    UINT64 milliseconds = 0, length = 0;
    ASSERT_EQ(S_OK, stream->GetDurationMs(&milliseconds));
    EXPECT_EQ(uint64_t(c.seconds * 1000), milliseconds);
    ASSERT_EQ(S_OK, stream->GetLength(&length));
    EXPECT_EQ(uint64_t(c.seconds * kSecond), length);
    const ReadOutcome outcome = readToEnd(stream.get(), 65536);
    EXPECT_EQ(0, outcome.failures);
    EXPECT_EQ(0u, hasError(stream.get()));
    EXPECT_EQ(1u, isEnd(stream.get()));
    const std::vector<int16_t> got = samplesOf(outcome.pcm);

    const bool converted = c.rate != 44100 || c.bits <= 8 || c.bits > 16 || c.channels == 1;
    if (!converted) {
      const std::vector<int16_t> all = reference.pcm16();
      std::vector<int16_t> front;
      for (size_t i = 0; i < all.size(); i += c.channels)
        front.insert(front.end(), {all[i], all[i + 1]});
      EXPECT_TRUE(got == front);
      continue;
    }
    // Converted: the whole length but the few frames that the resampler's filter holds
    // at the edges (more at low rates, where each input sample spans many output ones),
    // and the file's first two channels as the tones at 44,100 Hz, at the file's own
    // full scale, within 0.2% and the file's quantisation.
    const double edge = 256 + 32 * 44100.0 / c.rate;
    EXPECT_NEAR(double(length / 4), double(got.size() / 2), edge);
    const size_t outFrames = got.size() / 2;
    const double scale = (std::ldexp(1.0, int(c.bits) - 1) - 1) * std::ldexp(1.0, 16 - int(c.bits));
    const double tolerance = 0.002 + std::ldexp(1.0, 1 - int(std::min(c.bits, 16u)));
    for (uint32_t channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE("channel " + std::to_string(channel));
      const uint32_t from = c.channels == 1 ? 0 : channel;
      double error = 0, signal = 0;
      size_t counted = 0;
      for (size_t i = size_t(edge); i + size_t(edge) < outFrames; ++i) {
        const double want = scale * toneAt(double(i) / 44100, from);
        const double diff = got[2 * i + channel] - want;
        error += diff * diff;
        signal += want * want;
        ++counted;
      }
      ASSERT_GT(counted, 44100u);
      EXPECT_LT(std::sqrt(error / signal), tolerance);
    }
  }
}

// Streams read at once on several threads give the bytes that each gives alone.
TEST_F(CFlacAudioStreamTest, StreamsReadOnSeveralThreadsAtOnceGiveTheBytesOfOneAlone) {
  struct File {
    uint32_t rate, channels, bits;
  };
  const File files[] = {{44100, 2, 16}, {48000, 2, 16}, {22050, 1, 8}, {96000, 6, 24}};
  std::vector<std::wstring> paths;
  std::vector<Bytes> alone;
  for (const File& f : files) {
    paths.push_back(write(L"f" + std::to_wstring(paths.size()) + L".flac", f.rate, f.channels,
                          f.bits, 3 * f.rate));
    const Ref<IHVFAudioStream> stream = open(paths.back());
    ASSERT_TRUE(stream);
    alone.push_back(readToEnd(stream.get(), 10000).pcm);
    ASSERT_GT(alone.back().size(), 2 * kSecond);
  }

  // Each thread opens its own stream on the one audio source and reads it to the end.
  constexpr size_t kThreads = 8;
  std::vector<Bytes> together(kThreads);
  std::vector<HRESULT> opened(kThreads, E_UNEXPECTED);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Ref<IHVFAudioStream> stream;
      opened[t] = source->OpenStream(fileUri(paths[t % paths.size()]).c_str(), stream.out());
      if (opened[t] != S_OK) return;
      // Pieces of different sizes on each thread.
      const UINT32 piece = UINT32(4096 + 1000 * t);
      Bytes buffer(piece);
      for (int reads = 0; reads < 100000; ++reads) {
        UINT32 got = 0, format[HVF_FORMAT_FIELDS] = {};
        if (stream->Read(buffer.data(), piece, &got, format) != S_OK || got == 0) return;
        together[t].insert(together[t].end(), buffer.begin(), buffer.begin() + got);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(S_OK, opened[t]) << t;
    EXPECT_TRUE(together[t] == alone[t % paths.size()]) << t;
  }
}
}  // namespace
