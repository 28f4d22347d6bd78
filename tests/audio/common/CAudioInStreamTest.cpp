#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/CAudioChunk.h"
#include "audio/common/CAudioInStream.h"
#include "audio/common/CTVXError.h"
#include "audio/CTVXContextAudio.h"
#include "audio/flac/source/CFLACSource.h"
#include "audio/IAudioChunk.h"
#include "core/memory/CMemoryBlock.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/DecodedFlac.h"
#include "tests/support/FlacFileMaker.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace tvx2::common {
namespace {

using audio::IAudioChunk;
using ovra::P;
using ovra::String;
using testsupport::utf8;

// The byte at offset i of the fake source's audio.
uint8_t patternAt(int64_t i) {
  return static_cast<uint8_t>(i * 7 + 3);
}

std::vector<uint8_t> pattern(int64_t from, int64_t count) {
  std::vector<uint8_t> out;
  for (int64_t i = from; i < from + count; ++i) out.push_back(patternAt(i));
  return out;
}

// A source that hands out the chunks of a script, one per call: a size in bytes (of the
// pattern, continuing where the last chunk ended), kNull for a null chunk while not at
// the end, kError for a CTVXError. Past the script it returns null and is at its end.
class CScriptedSource : public ovra::CObject, public virtual IAudioSource {
public:
  static constexpr int32_t kNull = -1;
  static constexpr int32_t kError = -2;

  explicit CScriptedSource(std::vector<int32_t> script) : script(std::move(script)) {}

  bool isOpen() const override { return open_; }
  void open() override {
    ++opens;
    open_ = true;
  }
  void close() override {
    ++closes;
    open_ = false;
  }
  void seek(double) override {}
  double getDuration() const override { return duration; }
  int32_t getPriority() const override { return 0; }
  bool isEOF() const override { return ended; }
  void setStartOffset(double) override {}
  double getStartOffset() const override { return 0.0; }
  P<ovra::IURI> getURI() const override { return ovra::createURI(uri); }
  bool isValid() const override { return true; }
  String getName() const override { return String("scripted"); }

  P<ovra::IBase> getProperties() const override { return nullptr; }
  void setProperties(ovra::IBase*) override {}
  P<IAudioChunk> getNextAudioChunk() override {
    ++calls;
    if (next == script.size()) {
      ended = true;
      return nullptr;
    }
    const int32_t step = script[next++];
    if (step == kNull) return nullptr;
    if (step == kError) throw CTVXError(String("scripted failure"));
    const std::vector<uint8_t> bytes = pattern(delivered, step);
    delivered += step;
    P<ovra::IMemoryBlock> block = ovra::CMemoryBlock::create(step);
    block->assign(bytes.data(), step);
    return audio::CAudioChunk::create(0.0, block.get());
  }
  int32_t getSampleRate() const override { return rate; }
  int32_t getChannels() const override { return channels; }
  int32_t getBytesPerSample() const override { return bytes; }
  int32_t getChannelLayout() const override { return 3; }

  double duration = 1.0;
  int32_t rate = 44100, channels = 2, bytes = 2;
  int opens = 0, closes = 0, calls = 0;

private:
  std::vector<int32_t> script;
  size_t next = 0;
  int64_t delivered = 0;
  bool open_ = false;
  bool ended = false;
  ovra::CURI uri{String("scripted:a.flac")};
};

class CAudioInStreamTest : public ::testing::Test {
protected:
  // A stream over an open scripted source.
  P<CAudioInStream> streamOver(std::vector<int32_t> script) {
    source = P<CScriptedSource>::adopt(new CScriptedSource(std::move(script)));
    source->open();
    return CAudioInStream::create(context.get(), source.get());
  }

  static std::vector<uint8_t> read(CAudioInStream& stream, int32_t count) {
    std::vector<uint8_t> out(count > 0 ? count : 1);
    out.resize(stream.readLax(out.data(), count));
    return out;
  }

  P<audio::ITVXContextAudio> context = audio::createTVXContextAudio();
  P<CScriptedSource> source;
};

TEST_F(CAudioInStreamTest, ReadsDecodeOnlyWhatTheyNeed) {
  P<CAudioInStream> stream = streamOver({16384, 16384, 1000});
  EXPECT_EQ(read(*stream, 4000), pattern(0, 4000));
  EXPECT_EQ(source->calls, 1);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(read(*stream, 4000), pattern(4000 * k, 4000)) << k;
  EXPECT_EQ(source->calls, 1);
  EXPECT_EQ(read(*stream, 4000), pattern(16000, 4000));
  EXPECT_EQ(source->calls, 2);
  EXPECT_EQ(stream->getPosition(), 20000);

  // The same as readLax, under their other names.
  std::vector<uint8_t> piece(100);
  EXPECT_EQ(stream->read(piece.data(), 100), 100);
  EXPECT_EQ(piece, pattern(20000, 100));
  EXPECT_EQ(stream->readSome(piece.data(), 100), 100);
  EXPECT_EQ(piece, pattern(20100, 100));
}

TEST_F(CAudioInStreamTest, AtTheEndAReadGivesWhatRemainsThenNothing) {
  P<CAudioInStream> stream = streamOver({16384, 16384, 1000});
  std::vector<uint8_t> all;
  while (true) {
    const std::vector<uint8_t> piece = read(*stream, 7777);
    all.insert(all.end(), piece.begin(), piece.end());
    if (piece.size() < 7777) break;
    EXPECT_FALSE(stream->isEOF());
  }
  EXPECT_EQ(all, pattern(0, 33768));
  EXPECT_TRUE(stream->isEOF());
  EXPECT_TRUE(read(*stream, 100).empty());
  EXPECT_EQ(stream->getPosition(), 33768);
}

TEST_F(CAudioInStreamTest, ACountThatIsNotPositiveReadsAndDecodesNothing) {
  P<CAudioInStream> stream = streamOver({16384});
  for (int32_t count : {0, -1, -16384}) {
    EXPECT_EQ(stream->readLax(nullptr, count), 0) << count;
    EXPECT_EQ(stream->skipLax(count), 0) << count;
  }
  EXPECT_EQ(source->calls, 0);
  EXPECT_EQ(stream->getPosition(), 0);
}

TEST_F(CAudioInStreamTest, SizeIsTheDurationInWholeFrames) {
  struct Case {
    double duration;
    int32_t rate, channels, bytes;
    int64_t size;
  };
  const Case cases[] = {
      {10.5, 44100, 2, 2, 1852200},
      {1.0000001, 44100, 2, 2, 176400},  // trunc(176,400.0176...)
      {0.1234567, 48000, 2, 2, 23700},   // trunc(23,703.68...) rounded down to frames of 4
      {1.0, 44100, 1, 3, 132300},
      {1.0, 44100, 0, 2, 0},  // no frames to round to, and no division by 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    P<CAudioInStream> stream = streamOver({});
    source->duration = c.duration;
    source->rate = c.rate;
    source->channels = c.channels;
    source->bytes = c.bytes;
    EXPECT_EQ(stream->getSize(), c.size);
  }
}

TEST_F(CAudioInStreamTest, SkipsMoveOnWhileTheAudioLasts) {
  P<CAudioInStream> stream = streamOver({100000, 100000, 100000, 100000});
  EXPECT_EQ(stream->skip(176400), 176400);
  EXPECT_EQ(stream->getPosition(), 176400);
  EXPECT_EQ(read(*stream, 10), pattern(176400, 10));
  EXPECT_EQ(stream->skipSome(176400), 176400);
  EXPECT_EQ(stream->skipLax(176400), 400000 - 2 * 176400 - 10);
  EXPECT_EQ(stream->getPosition(), 400000);
  EXPECT_EQ(stream->skip(176400), 0);
  EXPECT_TRUE(stream->isEOF());
}

TEST_F(CAudioInStreamTest, ClosedIsTheSourcesState) {
  P<CAudioInStream> stream = streamOver({16384});
  EXPECT_FALSE(stream->isClosed());
  EXPECT_EQ(utf8(stream->getURI()->toASCIIString()), "scripted:a.flac");
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  EXPECT_FALSE(source->isOpen());
}

TEST_F(CAudioInStreamTest, TheConstructorOpensAClosedSourceOnceAndTheDestructorClosesAnOpenOne) {
  P<CScriptedSource> closed = P<CScriptedSource>::adopt(new CScriptedSource({}));
  P<CAudioInStream> stream = CAudioInStream::create(context.get(), closed.get());
  EXPECT_EQ(closed->opens, 1);
  EXPECT_EQ(closed->closes, 1);
  EXPECT_TRUE(stream->isClosed());

  P<CScriptedSource> open = P<CScriptedSource>::adopt(new CScriptedSource({}));
  open->open();
  stream = CAudioInStream::create(context.get(), open.get());
  EXPECT_EQ(open->opens, 1);
  EXPECT_EQ(open->closes, 0);
  stream = nullptr;
  EXPECT_EQ(open->closes, 1);
  EXPECT_FALSE(open->isOpen());
}

TEST_F(CAudioInStreamTest, ANullChunkBeforeTheEndIsLoggedAndEndsTheRead) {
  P<CAudioInStream> stream = streamOver({16384, CScriptedSource::kNull, 16384});
  EXPECT_EQ(read(*stream, 20000), pattern(0, 16384));
  String log;
  context->getLogManager()->getLog(log);
  const std::string text = utf8(log);
  EXPECT_NE(text.find("level=\"error\""), std::string::npos);
  EXPECT_NE(text.find("tvx2::CAudioInStream: error in "), std::string::npos);
  EXPECT_NE(text.find("Source returned NULL for getAudioChunk (scripted:a.flac)"),
            std::string::npos);
  EXPECT_FALSE(stream->isEOF());
  EXPECT_EQ(read(*stream, 20000), pattern(16384, 16384));
}

// The audio decoded before an error comes first: a read that meets the error with bytes
// queued returns them, and the next read throws it; with nothing queued it throws at
// once. Reading goes on after it.
TEST_F(CAudioInStreamTest, AnErrorOfTheSourceComesAfterTheBytesBeforeIt) {
  auto expectError = [](CAudioInStream& stream, int32_t count, bool skip) {
    std::vector<uint8_t> piece(count);
    try {
      if (skip)
        stream.skipLax(count);
      else
        stream.readLax(piece.data(), count);
      ADD_FAILURE() << "no CTVXError";
    } catch (const CTVXError& error) {
      EXPECT_EQ(utf8(error.getDescription()), "scripted failure");
    }
  };

  P<CAudioInStream> stream = streamOver({16384, CScriptedSource::kError, 16384});
  EXPECT_EQ(read(*stream, 20000), pattern(0, 16384));
  EXPECT_EQ(source->calls, 2);
  // Not at the end while the error waits, although nothing is queued.
  EXPECT_FALSE(stream->isEOF());
  expectError(*stream, 20000, false);
  EXPECT_EQ(source->calls, 2);
  EXPECT_EQ(stream->getPosition(), 16384);
  EXPECT_EQ(read(*stream, 20000), pattern(16384, 16384));
  EXPECT_TRUE(read(*stream, 20000).empty());
  EXPECT_TRUE(stream->isEOF());

  stream = streamOver({CScriptedSource::kError, 100});
  expectError(*stream, 20000, false);
  EXPECT_EQ(stream->getPosition(), 0);
  EXPECT_EQ(read(*stream, 20000), pattern(0, 100));

  // Skips the same way.
  stream = streamOver({1000, CScriptedSource::kError, 500});
  EXPECT_EQ(stream->skip(5000), 1000);
  expectError(*stream, 5000, true);
  EXPECT_EQ(stream->skip(5000), 500);
  EXPECT_EQ(stream->getPosition(), 1500);
}

// The whole road over a real FLAC file: libFLAC's own samples, read in pieces that cut
// across the chunks.
TEST_F(CAudioInStreamTest, AFlacSourceReadsAsLibFLACDecodes) {
  testsupport::TempFolder folder;
  const std::wstring file = folder.path() + L"\\a.flac";
  const uint64_t total = 110250;  // 2.5 seconds
  testsupport::FlacFileMaker(44100, 2, 16, total).write(file);
  const std::vector<int16_t> expected = testsupport::decodeFlacFile(file).pcm16();
  P<ovra::IURI> uri = ovra::nativePathToURI(testsupport::stringOf(file));

  P<flac::CFLACSource> flac =
      flac::CFLACSource::create(context.get(), String("tvx2_flac"), *uri, 44100, 2, 2);
  flac->open();
  P<CAudioInStream> stream = CAudioInStream::create(context.get(), flac.get());
  EXPECT_EQ(stream->getSize(), static_cast<int64_t>(total * 4));
  std::vector<uint8_t> all;
  for (std::vector<uint8_t> piece; !(piece = read(*stream, 4000)).empty();)
    all.insert(all.end(), piece.begin(), piece.end());
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(stream->getPosition(), static_cast<int64_t>(total * 4));
  ASSERT_EQ(all.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(static_cast<int16_t>(all[2 * i] | (all[2 * i + 1] << 8)), expected[i]) << i;

  flac = flac::CFLACSource::create(context.get(), String("tvx2_flac"), *uri, 44100, 2, 2);
  flac->open();
  stream = CAudioInStream::create(context.get(), flac.get());
  EXPECT_EQ(stream->skip(176400), 176400);
  EXPECT_EQ(stream->skip(176400), 176400);
  EXPECT_EQ(stream->skip(176400), 88200);
  EXPECT_EQ(stream->skip(176400), 0);
  EXPECT_TRUE(stream->isEOF());
}

}  // namespace
}  // namespace tvx2::common
