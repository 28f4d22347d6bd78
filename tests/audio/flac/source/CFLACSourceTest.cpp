#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/common/CTVXEOFError.h"
#include "audio/common/CTVXError.h"
#include "audio/CTVXContextAudio.h"
#include "audio/flac/source/CFLACSource.h"
#include "audio/IAudioChunk.h"
#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/memory/CMemoryManager.h"
#include "core/memory/IMemoryBlock.h"
#include "core/memory/IMemoryManager.h"
#include "core/registry/Services.h"
#include "streams/CStreamFactory.h"
#include "streams/IStreamManager.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/DecodedFlac.h"
#include "tests/support/FlacFileMaker.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

namespace tvx2::flac {
namespace {

using audio::IAudioChunk;
using audio::ITVXContextAudio;
using ovra::P;
using ovra::String;
using testsupport::DecodedFlac;
using testsupport::FlacFileMaker;
using testsupport::FlacLayout;
using testsupport::utf8;

constexpr double kFrameSeconds = 4096.0 / 44100.0;

std::vector<uint8_t> readBytes(const std::wstring& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(path.c_str(), L"rb"), std::fclose);
  if (!file) throw std::runtime_error("cannot read the file");
  std::vector<uint8_t> bytes;
  uint8_t piece[65536];
  while (size_t n = std::fread(piece, 1, sizeof piece, file.get()))
    bytes.insert(bytes.end(), piece, piece + n);
  return bytes;
}

void writeBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(path.c_str(), L"wb"), std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    throw std::runtime_error("cannot write the file");
}

// Little-endian samples of `bytes` bytes, as the source stores them: 1-byte samples
// unsigned around 128.
std::vector<uint8_t> pcmOf(const std::vector<int32_t>& samples, int32_t bytes) {
  std::vector<uint8_t> out;
  for (int32_t sample : samples) {
    if (bytes == 1) {
      out.push_back(static_cast<uint8_t>(sample + 128));
      continue;
    }
    for (int32_t k = 0; k < bytes; ++k)
      out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(sample) >> (8 * k)));
  }
  return out;
}

std::vector<int16_t> samples16(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

// What a source delivered from its start to its end.
struct Delivered {
  std::vector<uint8_t> bytes;
  std::vector<int32_t> sizes;
  std::vector<double> stamps;
  std::vector<std::string> errors;  // the decoder errors raised on the way
};

Delivered decodeAll(CFLACSource& source) {
  Delivered out;
  // Bounded: a source that never ends fails here instead of hanging.
  for (int round = 0; round < 100000; ++round) {
    P<IAudioChunk> chunk;
    try {
      chunk = source.getNextAudioChunk();
    } catch (const common::CTVXError& error) {
      out.errors.push_back(utf8(error.getDescription()));
      // An error that came with the end is the last thing the source tells.
      if (source.isEOF()) return out;
      continue;
    }
    if (!chunk) return out;
    const uint8_t* data = static_cast<const uint8_t*>(chunk->getData());
    out.bytes.insert(out.bytes.end(), data, data + chunk->getSize());
    out.sizes.push_back(chunk->getSize());
    out.stamps.push_back(chunk->getTimestamp());
  }
  ADD_FAILURE() << "the source did not end";
  return out;
}

class CFLACSourceTest : public ::testing::Test {
protected:
  std::wstring path(const wchar_t* name) const { return folder.path() + L"\\" + name; }

  P<ovra::IURI> uriOf(const std::wstring& file) const {
    return ovra::nativePathToURI(testsupport::stringOf(file));
  }
  std::string textOf(const std::wstring& file) const { return utf8(uriOf(file)->toASCIIString()); }

  P<CFLACSource> sourceFor(const std::wstring& file, int32_t rate = 44100, int32_t channels = 2,
                           int32_t bytes = 2) {
    return CFLACSource::create(context.get(), String("tvx2_flac"), *uriOf(file), rate, channels,
                               bytes);
  }

  std::string logText() const {
    String out;
    context->getLogManager()->getLog(out);
    return out->isNull() ? std::string() : utf8(out);
  }

  static std::string openError(CFLACSource& source) {
    try {
      source.open();
    } catch (const common::CTVXError& error) {
      return utf8(error.getDescription());
    }
    return "(no error)";
  }

  testsupport::TempFolder folder;
  P<ITVXContextAudio> context = audio::createTVXContextAudio();
};

TEST_F(CFLACSourceTest, StereoAt44100Is16BitPcmFrameByFrameExactlyAsLibFLACDecodes) {
  const std::wstring file = path(L"a.flac");
  const uint64_t total = 2 * 44100 + 1000;  // 21 whole frames and a shorter one
  FlacFileMaker(44100, 2, 16, total).write(file);
  const DecodedFlac reference = testsupport::decodeFlacFile(file);

  P<CFLACSource> source = sourceFor(file);
  EXPECT_EQ(source->getDuration(), -1.0);
  EXPECT_FALSE(source->isOpen());
  source->open();
  EXPECT_TRUE(source->isOpen());
  EXPECT_EQ(source->getDuration(), total / 44100.0);

  const Delivered got = decodeAll(*source);
  EXPECT_TRUE(got.errors.empty());
  ASSERT_EQ(got.sizes.size(), 22u);
  for (size_t k = 0; k + 1 < got.sizes.size(); ++k) {
    EXPECT_EQ(got.sizes[k], 16384) << k;
    EXPECT_DOUBLE_EQ(got.stamps[k], (k + 1) * kFrameSeconds) << k;
  }
  EXPECT_EQ(got.sizes.back(), int32_t(total - 21 * 4096) * 4);
  EXPECT_DOUBLE_EQ(got.stamps.back(), total / 44100.0);
  EXPECT_EQ(got.bytes.size(), total * 4);
  EXPECT_EQ(samples16(got.bytes), reference.pcm16());

  EXPECT_TRUE(source->isEOF());
  try {
    source->getNextAudioChunk();
    ADD_FAILURE() << "no CTVXEOFError";
  } catch (const common::CTVXEOFError& error) {
    EXPECT_EQ(utf8(error.getDescription()), "CFLACSource::getNextAudioChunk()");
  }
  EXPECT_NE(logText().find("CFLACSource: trying to open " + textOf(file)), std::string::npos);
}

TEST_F(CFLACSourceTest, Properties) {
  const std::wstring file = path(L"a.flac");
  FlacFileMaker(44100, 1, 16, 1000).write(file);
  P<CFLACSource> source = sourceFor(file);
  EXPECT_EQ(source->getPriority(), 100);
  EXPECT_TRUE(source->isValid());
  EXPECT_EQ(source->getProperties(), nullptr);
  source->setProperties(source.get());
  EXPECT_EQ(source->getProperties(), nullptr);
  EXPECT_EQ(utf8(source->getName()), "tvx2_flac");
  EXPECT_EQ(utf8(source->getURI()->toASCIIString()), textOf(file));
  EXPECT_EQ(source->getStartOffset(), 0.0);
  source->setStartOffset(2.5);
  EXPECT_EQ(source->getStartOffset(), 2.5);
  EXPECT_TRUE(source->isEOF());  // no decoder yet

  // The requested format, whatever the file's.
  EXPECT_EQ(source->getSampleRate(), 44100);
  EXPECT_EQ(source->getChannels(), 2);
  EXPECT_EQ(source->getBytesPerSample(), 2);
  EXPECT_EQ(source->getChannelLayout(), 3);
  EXPECT_EQ(sourceFor(file, 44100, 1)->getChannelLayout(), 4);
  EXPECT_EQ(sourceFor(file, 44100, 6)->getChannelLayout(), 0);
}

// Streams whose samples fill whole bytes, or not: each sample is stored left-justified in
// (bits + 7) / 8 bytes; asked for that very format the source converts nothing.
TEST_F(CFLACSourceTest, SamplesAreWidenedToWholeBytesFromTheTop) {
  for (uint32_t bits : {4u, 7u, 8u, 12u, 16u, 20u, 24u}) {
    SCOPED_TRACE(bits);
    const int32_t lowest = -(1 << (bits - 1));
    const int32_t highest = (1 << (bits - 1)) - 1;
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < 3000; ++i)
      for (int32_t value : {lowest, 0, highest, -1, 1, i % (highest + 1)}) samples.push_back(value);
    const std::wstring file = path(L"w.flac");
    FlacFileMaker(44100, 2, bits, 0).withSamples(samples).write(file);

    const int32_t bytes = static_cast<int32_t>((bits + 7) / 8);
    std::vector<int32_t> justified;
    for (int32_t value : samples)
      justified.push_back(static_cast<int32_t>(static_cast<uint32_t>(value) << (8 * bytes - bits)));

    P<CFLACSource> source = sourceFor(file, 44100, 2, bytes);
    source->open();
    const Delivered got = decodeAll(*source);
    EXPECT_TRUE(got.errors.empty());
    EXPECT_EQ(got.bytes, pcmOf(justified, bytes));
    // No converter: the stamps are the ends of the frames.
    EXPECT_DOUBLE_EQ(got.stamps.empty() ? 0.0 : got.stamps[0], kFrameSeconds);
  }
}

TEST_F(CFLACSourceTest, EightBitSamplesAreUnsignedAroundTheMidpoint) {
  const std::wstring file = path(L"8.flac");
  FlacFileMaker(44100, 2, 8, 0).withSamples({-128, 0, 0, 127, 127, -128}).write(file);
  P<CFLACSource> source = sourceFor(file, 44100, 2, 1);
  source->open();
  EXPECT_EQ(decodeAll(*source).bytes, (std::vector<uint8_t>{0, 128, 128, 255, 255, 0}));
}

TEST_F(CFLACSourceTest, SixChannelsKeepTheFirstTwoWithoutConversion) {
  const std::wstring file = path(L"6.flac");
  FlacFileMaker(44100, 6, 16, 10000).write(file);
  const DecodedFlac reference = testsupport::decodeFlacFile(file);
  std::vector<int32_t> frontPair;
  for (size_t i = 0; i < reference.samples.size(); i += 6) {
    frontPair.push_back(reference.samples[i]);
    frontPair.push_back(reference.samples[i + 1]);
  }
  P<CFLACSource> source = sourceFor(file);
  source->open();
  const Delivered got = decodeAll(*source);
  EXPECT_EQ(got.bytes, pcmOf(frontPair, 2));
  ASSERT_FALSE(got.stamps.empty());
  EXPECT_DOUBLE_EQ(got.stamps[0], kFrameSeconds);
}

// With a converter every chunk is stamped with the time of its first sample on the
// output time line.
void expectStartStamps(const Delivered& got) {
  ASSERT_FALSE(got.stamps.empty());
  int64_t samples = 0;
  for (size_t k = 0; k < got.stamps.size(); ++k) {
    EXPECT_DOUBLE_EQ(got.stamps[k], static_cast<double>(samples) / 44100) << k;
    EXPECT_EQ(got.sizes[k] % 4, 0) << k;
    samples += got.sizes[k] / 4;
  }
}

TEST_F(CFLACSourceTest, MonoIsConvertedToStereo) {
  const std::wstring file = path(L"m.flac");
  FlacFileMaker(44100, 1, 16, 44100).write(file);
  P<CFLACSource> source = sourceFor(file);
  source->open();
  EXPECT_EQ(source->getChannels(), 2);
  const Delivered got = decodeAll(*source);
  expectStartStamps(got);
  const std::vector<int16_t> pcm = samples16(got.bytes);
  // The end drains the resampler's filter: every sample comes out.
  EXPECT_EQ(pcm.size(), 2u * 44100);
  bool loud = false;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    ASSERT_EQ(pcm[i], pcm[i + 1]) << i;
    loud = loud || pcm[i] > 10000;
  }
  EXPECT_TRUE(loud);
}

TEST_F(CFLACSourceTest, OtherRatesAndSampleSizesAreConverted) {
  struct Case {
    uint32_t rate, bits;
  };
  for (Case c : {Case{48000, 16}, Case{44100, 24}}) {
    SCOPED_TRACE(c.rate);
    SCOPED_TRACE(c.bits);
    const std::wstring file = path(L"c.flac");
    FlacFileMaker(c.rate, 2, c.bits, c.rate).write(file);  // one second
    P<CFLACSource> source = sourceFor(file);
    source->open();
    EXPECT_EQ(source->getDuration(), 1.0);
    const Delivered got = decodeAll(*source);
    expectStartStamps(got);
    EXPECT_EQ(got.bytes.size(), 4u * 44100);
    // Opened again, the source starts a new time line.
    source->close();
    source->open();
    EXPECT_EQ(source->getNextAudioChunk()->getTimestamp(), 0.0);
  }
}

TEST_F(CFLACSourceTest, AStreamWithoutATotalDoesNotOpen) {
  const std::wstring file = path(L"n.flac");
  FlacFileMaker(44100, 2, 16, 5000).withoutTotalSamples().write(file);
  P<CFLACSource> source = sourceFor(file);
  EXPECT_EQ(openError(*source), "CFLACSource::open() - failed to read duration in " + textOf(file));
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(source->isEOF());
  const std::string log = logText();
  EXPECT_NE(log.find("level=\"error\""), std::string::npos);
  EXPECT_NE(log.find("CFLACSource: missing total samples in stream info (" + textOf(file) + ")"),
            std::string::npos);
  EXPECT_NE(log.find("CFLACSource: " + textOf(file) + " closed"), std::string::npos);
}

TEST_F(CFLACSourceTest, WhatIsNotFlacDoesNotOpen) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::string text = "This is a text file, not a FLAC stream.\r\n";
  for (const Case& c : {Case{"text", std::vector<uint8_t>(text.begin(), text.end())},
                        Case{"empty", {}}, Case{"magic only", {'f', 'L', 'a', 'C'}}}) {
    SCOPED_TRACE(c.name);
    const std::wstring file = path(L"x.flac");
    writeBytes(file, c.bytes);
    P<CFLACSource> source = sourceFor(file);
    EXPECT_EQ(openError(*source),
              "CFLACSource::open() - failed to read metadata in " + textOf(file));
    EXPECT_FALSE(source->isOpen());
  }
}

TEST_F(CFLACSourceTest, AMissingFileGivesTheStreamManagersError) {
  P<CFLACSource> source = sourceFor(path(L"missing.flac"));
  EXPECT_THROW(source->open(), ovra::CFileNotFoundError);
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(source->isEOF());
}

// Damage as libFLAC meets it: each error comes once, in the source's words, and the
// source goes on to deliver what libFLAC's own decode delivers. Where that is fewer
// samples than the stream information announces, the end says so last.
TEST_F(CFLACSourceTest, DamagedStreamsReportEachErrorAndGoOn) {
  struct Case {
    const char* name;
    void (*spoil)(const std::wstring&, const FlacLayout&);
  };
  const Case cases[] = {
      {"cut inside a frame",
       [](const std::wstring& f, const FlacLayout& l) {
         testsupport::truncateFile(f, l.frameStarts[5] + 100);
       }},
      {"frame body damaged",
       [](const std::wstring& f, const FlacLayout& l) {
         testsupport::damageFile(f, l.frameStarts[6] + 40, 200);
       }},
      {"frame header damaged",
       [](const std::wstring& f, const FlacLayout& l) {
         testsupport::damageFile(f, l.frameStarts[6] + 2, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring file = path(L"d.flac");
    c.spoil(file, FlacFileMaker(44100, 2, 16, 12 * 4096).write(file));
    const DecodedFlac reference = testsupport::decodeFlacFile(file);

    P<CFLACSource> source = sourceFor(file);
    source->open();
    Delivered got = decodeAll(*source);
    EXPECT_EQ(got.bytes.size(), reference.samples.size() * 2);
    EXPECT_EQ(samples16(got.bytes), reference.pcm16());
    const uint64_t decoded = reference.samples.size() / 2;
    if (decoded < reference.totalSamples) {
      ASSERT_FALSE(got.errors.empty());
      EXPECT_EQ(got.errors.back(), "CFLACSource - stream ends after " + std::to_string(decoded) +
                                       " of " + std::to_string(reference.totalSamples) +
                                       " samples in " + textOf(file));
      got.errors.pop_back();
    }
    EXPECT_EQ(got.errors.empty(), reference.errors.empty());
    EXPECT_LE(got.errors.size(), reference.errors.size());
    for (const std::string& error : got.errors) {
      bool known = false;
      for (const std::string& name : reference.errors)
        for (int status = 0; status < 5; ++status)
          known = known || error == "CFLACSource - " + name + " (" + std::to_string(status) +
                                        ") in " + textOf(file);
      EXPECT_TRUE(known) << error;
    }
    EXPECT_TRUE(source->isEOF());
  }
}

// A stream cut where a frame begins decodes without an error from libFLAC, yet holds
// fewer samples than its stream information announces: every frame before the cut is
// delivered, then the end fails once.
TEST_F(CFLACSourceTest, AStreamCutBetweenFramesFailsAfterItsLastFrame) {
  for (size_t frame : {size_t(0), size_t(5), size_t(9)}) {
    SCOPED_TRACE(frame);
    const std::wstring file = path(L"cut.flac");
    const uint64_t total = 9 * 4096 + 1000;  // the last frame is shorter
    const FlacLayout layout = FlacFileMaker(44100, 2, 16, total).write(file);
    testsupport::truncateFile(file, layout.frameStarts[frame]);
    const DecodedFlac reference = testsupport::decodeFlacFile(file);
    ASSERT_TRUE(reference.errors.empty());
    ASSERT_EQ(reference.samples.size(), frame * 4096 * 2);

    P<CFLACSource> source = sourceFor(file);
    source->open();
    EXPECT_EQ(source->getDuration(), total / 44100.0);
    for (size_t k = 0; k < frame; ++k) ASSERT_TRUE(source->getNextAudioChunk()) << k;
    // The last frame handed out, the end is not yet told.
    EXPECT_FALSE(source->isEOF());
    try {
      source->getNextAudioChunk();
      ADD_FAILURE() << "no CTVXError";
    } catch (const common::CTVXError& error) {
      EXPECT_EQ(utf8(error.getDescription()),
                "CFLACSource - stream ends after " + std::to_string(frame * 4096) + " of " +
                    std::to_string(total) + " samples in " + textOf(file));
    }
    EXPECT_TRUE(source->isEOF());
    EXPECT_THROW(source->getNextAudioChunk(), common::CTVXEOFError);

    // Opened again, it says so again.
    source->close();
    source->open();
    const Delivered got = decodeAll(*source);
    EXPECT_EQ(samples16(got.bytes), reference.pcm16());
    EXPECT_EQ(got.errors.size(), 1u);
  }
}

// A frame that does not match the stream information (fewer channels, fewer bits, another
// rate) is stored in the stream's format, a missing channel silent, and reported as a bad
// header.
TEST_F(CFLACSourceTest, AFrameUnlikeTheStreamIsStoredInTheStreamsFormatAndReported) {
  struct Case {
    const char* name;
    uint32_t rate, channels, bits;
  };
  for (Case c : {Case{"mono frame", 44100, 1, 16}, Case{"8-bit frame", 44100, 2, 8},
                 Case{"48 kHz frame", 48000, 2, 16}}) {
    SCOPED_TRACE(c.name);
    const uint64_t frames = 6 * 4096;
    const std::wstring stereo = path(L"s.flac");
    const std::wstring other = path(L"o.flac");
    const FlacLayout s = FlacFileMaker(44100, 2, 16, frames).write(stereo);
    const FlacLayout o = FlacFileMaker(c.rate, c.channels, c.bits, frames).write(other);
    // Frame 3 of the other file, which carries the same frame number, in place of frame 3.
    const std::vector<uint8_t> a = readBytes(stereo);
    const std::vector<uint8_t> b = readBytes(other);
    std::vector<uint8_t> spliced(a.begin(), a.begin() + s.frameStarts[3]);
    spliced.insert(spliced.end(), b.begin() + o.frameStarts[3], b.begin() + o.frameStarts[4]);
    spliced.insert(spliced.end(), a.begin() + s.frameStarts[4], a.end());
    const std::wstring file = path(L"spliced.flac");
    writeBytes(file, spliced);
    const DecodedFlac reference = testsupport::decodeFlacFile(file);

    // What frame 3 must become: the other frame's samples moved to the top of 16 bits,
    // silence for a channel it lacks.
    const DecodedFlac otherSamples = testsupport::decodeFlacFile(other);
    std::vector<int32_t> expected = testsupport::decodeFlacFile(stereo).samples;
    for (uint64_t i = 3 * 4096; i < 4 * 4096; ++i)
      for (uint32_t ch = 0; ch < 2; ++ch)
        expected[2 * i + ch] =
            ch < c.channels ? otherSamples.samples[c.channels * i + ch] * (1 << (16 - c.bits)) : 0;

    P<CFLACSource> source = sourceFor(file);
    source->open();
    const Delivered got = decodeAll(*source);
    ASSERT_EQ(got.sizes.size(), 6u);
    EXPECT_EQ(got.sizes[3], 16384);
    EXPECT_EQ(got.bytes, pcmOf(expected, 2));
    EXPECT_TRUE(reference.errors.empty());
    EXPECT_EQ(got.errors, std::vector<std::string>{
                              "CFLACSource - FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER (1) in " +
                              textOf(file)});
  }
}

TEST_F(CFLACSourceTest, ASecondOpenChangesNothing) {
  const std::wstring file = path(L"a.flac");
  FlacFileMaker(44100, 2, 16, 5 * 4096).write(file);
  P<CFLACSource> source = sourceFor(file);
  source->open();
  source->getNextAudioChunk();
  source->getNextAudioChunk();
  source->open();
  EXPECT_DOUBLE_EQ(source->getNextAudioChunk()->getTimestamp(), 3 * kFrameSeconds);
  const std::string log = logText();
  const std::string opening = "CFLACSource: trying to open";
  EXPECT_EQ(log.find(opening), log.rfind(opening));
}

TEST_F(CFLACSourceTest, CloseAndOpenStartAgainFromTheBeginning) {
  const std::wstring file = path(L"a.flac");
  FlacFileMaker(44100, 2, 16, 5 * 4096).write(file);
  P<CFLACSource> source = sourceFor(file);
  source->open();
  P<IAudioChunk> first = source->getNextAudioChunk();
  const std::vector<uint8_t> firstBytes(static_cast<uint8_t*>(first->getData()),
                                        static_cast<uint8_t*>(first->getData()) + first->getSize());
  source->getNextAudioChunk();
  source->close();
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(source->isEOF());
  EXPECT_THROW(source->getNextAudioChunk(), common::CTVXEOFError);
  EXPECT_EQ(source->getDuration(), 5 * kFrameSeconds);  // kept
  EXPECT_NE(logText().find("CFLACSource: " + textOf(file) + " closed"), std::string::npos);

  source->open();
  P<IAudioChunk> again = source->getNextAudioChunk();
  EXPECT_DOUBLE_EQ(again->getTimestamp(), kFrameSeconds);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(again->getData()),
                                 static_cast<uint8_t*>(again->getData()) + again->getSize()),
            firstBytes);
  // The file is shared for reading only while it is open, and let go by the source.
  source = nullptr;
  EXPECT_TRUE(DeleteFileW(file.c_str()));
}

TEST_F(CFLACSourceTest, SeekDecodesForwardAndDropsTheChunkThatReachesTheTime) {
  struct Case {
    double seconds;
    double nextStamp;  // of the chunk after the seek; 0: none is left
  };
  const Case cases[] = {
      {0.0, 2 * kFrameSeconds},   // a fresh source drops its first chunk
      {1.0, 12 * kFrameSeconds},  // the chunk ending at 45,056 samples reaches one second
      {11 * kFrameSeconds, 12 * kFrameSeconds},
      {100.0, 0.0},
  };
  const std::wstring file = path(L"a.flac");
  FlacFileMaker(44100, 2, 16, 20 * 4096).write(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    P<CFLACSource> source = sourceFor(file);
    source->open();
    source->seek(c.seconds);
    if (c.nextStamp == 0.0) {
      EXPECT_TRUE(source->isEOF());
      continue;
    }
    EXPECT_DOUBLE_EQ(source->getNextAudioChunk()->getTimestamp(), c.nextStamp);
  }
  P<CFLACSource> source = sourceFor(file);
  source->open();
  source->seek(5 * kFrameSeconds);
  source->seek(1 * kFrameSeconds);  // behind: one chunk dropped
  EXPECT_DOUBLE_EQ(source->getNextAudioChunk()->getTimestamp(), 7 * kFrameSeconds);
}

// A memory manager that fails from its n-th allocation on.
class CFailingMemoryManager : public ovra::CObject, public virtual ovra::IMemoryManager {
public:
  explicit CFailingMemoryManager(int32_t allowed) : allowed(allowed) {}
  P<ovra::IMemoryBlock> allocate(int32_t size) override {
    if (allowed-- <= 0) throw std::bad_alloc();
    return inner->allocate(size);
  }
  void trim() override { inner->trim(); }
  uint32_t getCachedBytes() const override { return inner->getCachedBytes(); }

private:
  int32_t allowed;
  P<ovra::IMemoryManager> inner = ovra::CMemoryManager::create();
};

TEST_F(CFLACSourceTest, AFailureInTheWriteCallbackIsRaisedAfterLibFLACReturns) {
  const std::wstring file = path(L"a.flac");
  FlacFileMaker(44100, 2, 16, 5 * 4096).write(file);
  context->setMemoryManager(P<ovra::IMemoryManager>::adopt(new CFailingMemoryManager(2)).get());
  P<CFLACSource> source = sourceFor(file);
  source->open();
  EXPECT_TRUE(source->getNextAudioChunk());
  EXPECT_TRUE(source->getNextAudioChunk());
  EXPECT_THROW(source->getNextAudioChunk(), std::bad_alloc);
  // libFLAC was told to stop: the data ends there.
  EXPECT_TRUE(source->isEOF());
  EXPECT_THROW(source->getNextAudioChunk(), common::CTVXEOFError);
}

// A memory manager that fails one allocation, its n-th (counted from 0), and counts them.
class COneFailureMemoryManager : public ovra::CObject, public virtual ovra::IMemoryManager {
public:
  explicit COneFailureMemoryManager(int32_t failing) : failing(failing) {}
  P<ovra::IMemoryBlock> allocate(int32_t size) override {
    if (count++ == failing) throw std::bad_alloc();
    return inner->allocate(size);
  }
  void trim() override { inner->trim(); }
  uint32_t getCachedBytes() const override { return inner->getCachedBytes(); }
  int32_t allocations() const { return count; }

private:
  int32_t failing;
  int32_t count = 0;
  P<ovra::IMemoryManager> inner = ovra::CMemoryManager::create();
};

// A conversion that fails keeps its frame: the converter's first block for the third
// frame cannot be had, the call fails, and the next one converts that frame after all,
// so that the source delivers all it delivers without the failure.
TEST_F(CFLACSourceTest, AFrameWhoseConversionFailsWaitsForTheNextCall) {
  const std::wstring file = path(L"m.flac");
  FlacFileMaker(48000, 1, 16, 6 * 4096).write(file);
  const auto run = [&](int32_t failing, int32_t* afterTwo) {
    const P<COneFailureMemoryManager> memory =
        P<COneFailureMemoryManager>::adopt(new COneFailureMemoryManager(failing));
    context->setMemoryManager(memory.get());
    P<CFLACSource> source = sourceFor(file);
    source->open();
    Delivered got;
    for (int32_t k = 0; k < 2; ++k) {
      const P<IAudioChunk> chunk = source->getNextAudioChunk();
      const uint8_t* data = static_cast<const uint8_t*>(chunk->getData());
      got.bytes.insert(got.bytes.end(), data, data + chunk->getSize());
    }
    if (afterTwo) *afterTwo = memory->allocations();
    if (failing >= 0) {
      EXPECT_THROW(source->getNextAudioChunk(), std::bad_alloc);
      // The decoder goes on: the failure was the converter's, not libFLAC's.
      EXPECT_FALSE(source->isEOF());
    }
    const Delivered rest = decodeAll(*source);
    got.bytes.insert(got.bytes.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_TRUE(rest.errors.empty());
    return got.bytes;
  };
  int32_t afterTwo = 0;
  const std::vector<uint8_t> expected = run(-1, &afterTwo);
  EXPECT_NEAR(4 * 6 * 4096 * 44100.0 / 48000, double(expected.size()), 8.0);
  // The third frame's own block comes first, then the converter's.
  EXPECT_TRUE(run(afterTwo + 1, nullptr) == expected);
}

// An input stream over bytes that, once `limit` bytes are read, fails in a chosen way.
enum class Fault { kLibraryError, kForeignError, kNothingBeforeTheEnd };

class CFaultyStream : public ovra::CObject, public virtual ovra::ISeekableInStream {
public:
  CFaultyStream(std::vector<uint8_t> bytes, size_t limit, Fault fault)
      : bytes(std::move(bytes)), limit(limit), fault(fault) {}

  int64_t getPosition() const override { return static_cast<int64_t>(at); }
  int64_t getSize() const override { return static_cast<int64_t>(bytes.size()); }
  bool isClosed() const override { return closed; }
  void close() override { closed = true; }
  P<ovra::IURI> getURI() const override { return nullptr; }

  int32_t read(void* data, int32_t count) override { return readLax(data, count); }
  int32_t readLax(void* data, int32_t count) override {
    if (at >= limit) {
      if (fault == Fault::kLibraryError) throw ovra::CError(String("disk on fire"), String());
      if (fault == Fault::kForeignError) throw std::runtime_error("foreign");
      return 0;  // and isEOF stays false
    }
    const size_t n = std::min(static_cast<size_t>(count), limit - at);
    std::copy(bytes.begin() + at, bytes.begin() + at + n, static_cast<uint8_t*>(data));
    at += n;
    return static_cast<int32_t>(n);
  }
  int32_t readSome(void* data, int32_t count) override { return readLax(data, count); }
  int32_t skip(int32_t) override { throw std::logic_error("not used"); }
  int32_t skipLax(int32_t) override { throw std::logic_error("not used"); }
  int32_t skipSome(int32_t) override { throw std::logic_error("not used"); }
  bool isEOF() const override { return fault != Fault::kNothingBeforeTheEnd && at >= bytes.size(); }
  P<ovra::IStreamMarker> createMarker() override { throw std::logic_error("not used"); }
  void resetToMarker(ovra::IStreamMarker*) override { throw std::logic_error("not used"); }
  void seekFromStart(int64_t) override { throw std::logic_error("not used"); }
  void seekFromEnd(int64_t) override { throw std::logic_error("not used"); }
  void seekFromCurrent(int64_t) override { throw std::logic_error("not used"); }

private:
  std::vector<uint8_t> bytes;
  size_t limit;
  Fault fault;
  size_t at = 0;
  bool closed = false;
};

// Serves "faulty:" URIs with one faulty stream; registered with the global stream manager
// for the extent of a test.
class CFaultyFactory : public ovra::CStreamFactory {
public:
  explicit CFaultyFactory(P<CFaultyStream> stream) : stream(stream) {}

  P<ovra::ISeekableInStream> tryOpenSeekableInStream(const ovra::IURI& uri, int32_t) override {
    return uri.isScheme(String("faulty")) ? P<ovra::ISeekableInStream>(stream) : nullptr;
  }
  P<ovra::IInStream> tryOpenInStream(const ovra::IURI&, int32_t) override { return nullptr; }
  P<ovra::IResetableInStream> tryOpenResetableInStream(const ovra::IURI&, int32_t) override {
    return nullptr;
  }
  P<ovra::IOutStream> tryOpenOutStream(const ovra::IURI&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  P<ovra::IResetableOutStream> tryOpenResetableOutStream(const ovra::IURI&, int32_t, int32_t,
                                                         bool) override {
    return nullptr;
  }
  P<ovra::ISeekableOutStream> tryOpenSeekableOutStream(const ovra::IURI&, int32_t, int32_t,
                                                       bool) override {
    return nullptr;
  }
  P<ovra::IIOStream> tryOpenIOStream(const ovra::IURI&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  P<ovra::IResetableIOStream> tryOpenResetableIOStream(const ovra::IURI&, int32_t, int32_t,
                                                       bool) override {
    return nullptr;
  }
  P<ovra::ISeekableIOStream> tryOpenSeekableIOStream(const ovra::IURI&, int32_t, int32_t,
                                                     bool) override {
    return nullptr;
  }

private:
  P<CFaultyStream> stream;
};

class CFLACSourceReadFaultTest : public CFLACSourceTest {
protected:
  // A source over a file of ten frames whose reads fail once the frames before frame
  // `frame` are read (0: from the start).
  P<CFLACSource> faultySource(size_t frame, Fault fault) {
    if (factory) ovra::getStreamManager()->removeFactory(factory.get());
    const std::wstring file = path(L"a.flac");
    const FlacLayout layout = FlacFileMaker(44100, 2, 16, 10 * 4096).write(file);
    const size_t limit = frame == 0 ? 0 : static_cast<size_t>(layout.frameStarts[frame]);
    stream = P<CFaultyStream>::adopt(new CFaultyStream(readBytes(file), limit, fault));
    factory = P<CFaultyFactory>::adopt(new CFaultyFactory(stream));
    ovra::getStreamManager()->addFactory(factory.get());
    return CFLACSource::create(context.get(), String("tvx2_flac"),
                               ovra::CURI(String("faulty:a.flac")), 44100, 2, 2);
  }
  void TearDown() override {
    if (factory) ovra::getStreamManager()->removeFactory(factory.get());
  }

  P<CFaultyStream> stream;
  P<CFaultyFactory> factory;
};

TEST_F(CFLACSourceReadFaultTest, AReadThatFailsInTheMetadataFailsTheOpen) {
  {
    P<CFLACSource> source = faultySource(0, Fault::kLibraryError);
    EXPECT_EQ(openError(*source), "CFLACSource::open() - failed to read metadata in faulty:a.flac");
    EXPECT_NE(logText().find("CFLACSource: trying to read (disk on fire)"), std::string::npos);
    EXPECT_TRUE(stream->isClosed());
  }
  {
    testsupport::Watchdog dog("opening a stream that gives nothing", 60000);
    P<CFLACSource> source = faultySource(0, Fault::kNothingBeforeTheEnd);
    EXPECT_EQ(openError(*source), "CFLACSource::open() - failed to read metadata in faulty:a.flac");
  }
  {
    P<CFLACSource> source = faultySource(0, Fault::kForeignError);
    EXPECT_THROW(source->open(), std::runtime_error);
    EXPECT_FALSE(source->isOpen());
    EXPECT_TRUE(stream->isClosed());
  }
}

// The frames read before the failure are delivered; then the failure, once, and the end.
TEST_F(CFLACSourceReadFaultTest, AReadThatFailsWhileDecodingEndsTheDataWithAnError) {
  struct Case {
    Fault fault;
    const char* error;  // of the CTVXError; null: the foreign error
  };
  const Case cases[] = {
      {Fault::kLibraryError, "CFLACSource - read failed (disk on fire) in faulty:a.flac"},
      {Fault::kNothingBeforeTheEnd,
       "CFLACSource - stream ends after 16384 of 40960 samples in faulty:a.flac"},
      {Fault::kForeignError, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    testsupport::Watchdog dog("decoding a stream that fails", 60000);
    // The first four frames can be read, the fifth cannot.
    P<CFLACSource> source = faultySource(4, c.fault);
    source->open();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(source->getNextAudioChunk()) << k;
    EXPECT_FALSE(source->isEOF());
    if (!c.error) {
      EXPECT_THROW(source->getNextAudioChunk(), std::runtime_error);
    } else {
      try {
        source->getNextAudioChunk();
        ADD_FAILURE() << "no CTVXError";
      } catch (const common::CTVXError& error) {
        EXPECT_EQ(utf8(error.getDescription()), c.error);
      }
    }
    EXPECT_TRUE(source->isEOF());
    EXPECT_THROW(source->getNextAudioChunk(), common::CTVXEOFError);
  }
  EXPECT_NE(logText().find("CFLACSource: trying to read (disk on fire)"), std::string::npos);
}

}  // namespace
}  // namespace tvx2::flac
