/*
 * Checks the 44-byte WAV header byte by byte, then the files that a writer leaves. A writer checks
 * its format and creates the file when it is constructed, appends with write, and puts the final
 * sizes in with finish, after which both calls throw. The file tests build their expected header
 * with WavWriter::header, so they rest on the header tests with their literal values.
 */
#include "tools/host/WavWriter.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> contents(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::vector<uint8_t> headerBytes(const WavFormat& format, uint64_t dataBytes) {
  const std::array<uint8_t, 44> header = WavWriter::header(format, dataBytes);
  return std::vector<uint8_t>(header.begin(), header.end());
}

TEST(WavWriterTest, HeaderOfCdAudio) {
  // Numbers are little-endian. The RIFF size counts what follows its own field: 36 of the 44
  // header bytes, and the data.
  const std::vector<uint8_t> expected = {
      'R',  'I',  'F',  'F',  0x4C, 0x43, 0x1C, 0x00,               // 36 + 1,852,200
      'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  16, 0, 0, 0,  // fmt chunk size
      1,    0,    2,    0,                                          // PCM, 2 channels
      0x44, 0xAC, 0x00, 0x00,                                       // 44,100 Hz
      0x10, 0xB1, 0x02, 0x00,                                       // 176,400 bytes per second
      4,    0,    16,   0,                                          // 4 bytes per frame, 16 bits
      'd',  'a',  't',  'a',  0x28, 0x43, 0x1C, 0x00,               // 1,852,200 bytes
  };
  EXPECT_EQ(expected, headerBytes({2, 16, 44100}, 1852200));
}

TEST(WavWriterTest, HeaderSizesAtTheEdges) {
  struct Case {
    uint64_t data;
    uint32_t riff, dataField;
  };
  // With 3 bytes of data the RIFF size is 36 + 3 + 1 = 40, while the data field keeps 3. The
  // largest size and the odd one below it give the same RIFF size because of the pad byte.
  const Case cases[] = {
      {0, 36, 0},
      {3, 40, 3},  // padded to an even size: the RIFF size counts the pad byte
      {WavWriter::kMaxDataBytes, 0xFFFFFFFEu, 0xFFFFFFDAu},
      {WavWriter::kMaxDataBytes - 1, 0xFFFFFFFEu, 0xFFFFFFD9u},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> h = headerBytes({1, 8, 8000}, c.data);
    // The top byte is made unsigned before the shift; as an int, 0xFF << 24 would overflow.
    EXPECT_EQ(c.riff, uint32_t(h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24)) << c.data;
    EXPECT_EQ(c.dataField, uint32_t(h[40] | h[41] << 8 | h[42] << 16 | uint32_t(h[43]) << 24))
        << c.data;
  }
  // One byte more is odd: with its pad byte and the 36 the RIFF size would be 2^32, which its
  // field cannot hold.
  EXPECT_THROW(WavWriter::header({1, 8, 8000}, WavWriter::kMaxDataBytes + 1), std::runtime_error);
}

TEST(WavWriterTest, FormatsAWavFileCannotDescribeAreRefused) {
  // Some values are fine alone but not together: 65535 channels of 32 bits make a frame too large
  // for its 16-bit field, and 4 bytes at 0x40000000 Hz make 2^32 bytes per second.
  const WavFormat refused[] = {
      {0, 16, 44100}, {65536, 8, 44100}, {2, 0, 44100},     {2, 12, 44100},       {2, 20, 44100},
      {2, 64, 44100}, {2, 16, 0},        {65535, 32, 8000}, {2, 16, 0x40000000u},
  };
  for (const WavFormat& f : refused)
    EXPECT_THROW(WavWriter::header(f, 0), std::runtime_error)
        << f.channels << " " << f.bitsPerSample << " " << f.sampleRate;
  // The last format is just inside both limits: 16383 * 4 = 65,532 bytes per frame, and
  // 4,294,770,684 bytes per second.
  for (const WavFormat& f : {WavFormat{1, 8, 1}, WavFormat{8, 24, 192000}, WavFormat{2, 32, 44100},
                             WavFormat{16383, 32, 65537}})
    EXPECT_NO_THROW(WavWriter::header(f, 0)) << f.channels;

  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\a.wav";
  EXPECT_THROW(WavWriter(path, {2, 12, 44100}), std::runtime_error);
  // The format is checked before the file is created, so a refusal leaves nothing on the disk.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
  EXPECT_THROW(WavWriter(folder.path() + L"\\missing\\a.wav", {2, 16, 44100}), std::runtime_error);
}

TEST(WavWriterTest, FinishedFileHoldsTheDataInOrderAndItsSizes) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\a.wav";
  // One path serves all rounds, so each writer must replace the file before it. The odd sizes 1
  // and 7 need a pad byte, and 0 makes no call of write.
  for (uint32_t total : {0u, 1u, 7u, 70000u}) {
    SCOPED_TRACE(total);
    std::vector<uint8_t> data(total);
    // The pattern repeats after 251 bytes, which does not divide the pieces of 3000, so a piece in
    // the wrong place shows.
    for (uint32_t i = 0; i < total; ++i) data[i] = uint8_t(i % 251);
    WavWriter wav(path, {1, 8, 22050});
    for (uint32_t at = 0; at < total; at += 3000)
      wav.write(data.data() + at, std::min(3000u, total - at));
    EXPECT_EQ(total, wav.dataBytes());
    wav.finish();
    EXPECT_THROW(wav.write(data.data(), 0), std::runtime_error);
    EXPECT_THROW(wav.finish(), std::runtime_error);

    std::vector<uint8_t> expected = headerBytes({1, 8, 22050}, total);
    expected.insert(expected.end(), data.begin(), data.end());
    if (total & 1) expected.push_back(0);
    EXPECT_EQ(expected, contents(path));
  }
}

TEST(WavWriterTest, UnfinishedFileKeepsTheSizesOfAnEmptyOne) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\a.wav";
  const uint8_t data[4] = {1, 2, 3, 4};
  {
    // Going out of scope without finish must not fill in the sizes: the data is in the file, but
    // the header still says 0 bytes.
    WavWriter wav(path, {2, 16, 44100});
    wav.write(data, 4);
  }
  std::vector<uint8_t> expected = headerBytes({2, 16, 44100}, 0);
  expected.insert(expected.end(), data, data + 4);
  EXPECT_EQ(expected, contents(path));
}

}  // namespace
