// The five encodings: strict, skipping and backward decoding, encoding, counting and the
// shared instances. Bytes are written out as hex text to keep the tables readable.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/CMethodNotImplementedError.h"
#include "text/encodings/CCPCharEncoding.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CUTF8CharEncoding.h"
#include "text/encodings/ICharEncoding.h"

namespace {

using ovra::ICharEncoding;
using Bytes = std::vector<unsigned char>;

// "C3 A9" -> {0xC3, 0xA9}.
Bytes hex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<unsigned char>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// UTF-16 units in memory order.
Bytes units16(std::initializer_list<unsigned int> units) {
  Bytes bytes;
  for (unsigned int u : units) {
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return bytes;
}

Bytes units32(std::initializer_list<unsigned int> units) {
  Bytes bytes;
  for (unsigned int u : units)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((u >> shift) & 0xFF);
  return bytes;
}

int size(const Bytes& bytes) {
  return static_cast<int>(bytes.size());
}

// One decoding step: from `offset`, the expected result offset (-1: fails) and code point.
struct DecodeCase {
  const char* name;
  Bytes bytes;
  int offset;
  int result;
  unsigned int codePoint;
};

void checkDecoding(ICharEncoding& encoding, const char* operation,
                   int (ICharEncoding::*decode)(unsigned int*, const unsigned char*, int, int)
                       const,
                   const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(std::string(operation) + ": " + c.name);
    unsigned int codePoint = 0xDEADBEEF;
    int result = (encoding.*decode)(&codePoint, c.bytes.data(), size(c.bytes), c.offset);
    EXPECT_EQ(c.result, result);
    if (c.result != -1) {
      EXPECT_EQ(c.codePoint, codePoint);
    }
  }
}

// One encodeChar call: the expected bytes written at the offset (none: refused).
struct EncodeCase {
  unsigned int codePoint;
  int capacity;
  int offset;
  Bytes written;
};

void checkEncoding(ICharEncoding& encoding, const std::vector<EncodeCase>& cases) {
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "encodeChar U+" << std::hex << c.codePoint << " capacity "
                                    << std::dec << c.capacity);
    Bytes buffer(8, 0xEE);
    int result = encoding.encodeChar(c.codePoint, buffer.data(), c.capacity, c.offset);
    EXPECT_EQ(c.offset + size(c.written), result);
    Bytes expected(8, 0xEE);
    std::copy(c.written.begin(), c.written.end(), expected.begin() + c.offset);
    EXPECT_EQ(expected, buffer);
    if (!c.written.empty()) {
      EXPECT_EQ(size(c.written), encoding.getEncodedLength(c.codePoint));
    }
  }
}

TEST(CharEncodingsTest, SharedInstancesTagsAndNames) {
  struct Row {
    ovra::P<ICharEncoding>& (*accessor)();
    const char* tagBytes;
    const char* name;
  };
  const Row rows[] = {{&ovra::getUTF8Encoding, "UTF8", "UTF-8"},
                      {&ovra::getUTF16Encoding, "UF16", "UTF-16"},
                      {&ovra::getUTF32Encoding, "UF32", "UTF-32"},
                      {&ovra::getCPEncoding, "CDPG", "CodePage"},
                      {&ovra::getLatin1Encoding, "LAT1", "Latin-1"}};
  std::vector<ICharEncoding*> seen;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ICharEncoding* encoding = row.accessor().get();
    ASSERT_NE(nullptr, encoding);
    EXPECT_EQ(encoding, row.accessor().get());
    unsigned int tag = encoding->getId();
    EXPECT_EQ(std::string(row.tagBytes), std::string(reinterpret_cast<const char*>(&tag), 4));
    EXPECT_STREQ(row.name, encoding->getName());
    for (ICharEncoding* other : seen) EXPECT_NE(other, encoding);
    seen.push_back(encoding);
    // Every encoding reaches offset 0 after no characters.
    EXPECT_EQ(0, encoding->getOffsetOfChar(nullptr, 0, 0));
    unsigned int codePoints[1];
    int offsets[1];
    int count = 7;
    EXPECT_EQ(3, encoding->decodeChars(codePoints, 0, &count, nullptr, 0, 3, offsets));
    EXPECT_EQ(0, count);
  }
  EXPECT_EQ(ovra::kUTF8EncodingId, ovra::getUTF8Encoding()->getId());
  EXPECT_EQ(ovra::kLatin1EncodingId, ovra::getLatin1Encoding()->getId());
}

TEST(CharEncodingsTest, Utf8Decoding) {
  ICharEncoding& utf8 = *ovra::getUTF8Encoding();
  checkDecoding(utf8, "decodeChar", &ICharEncoding::decodeChar,
                {{"ascii", hex("41"), 0, 1, 0x41},
                 {"two bytes", hex("C3 A9"), 0, 2, 0xE9},
                 {"three bytes", hex("E0 A4 85"), 0, 3, 0x905},
                 {"four bytes", hex("F0 9F 98 80"), 0, 4, 0x1F600},
                 {"largest", hex("F4 8F BF BF"), 0, 4, 0x10FFFF},
                 {"surrogate accepted", hex("ED A0 80"), 0, 3, 0xD800},
                 {"at an offset", hex("41 C3 A9"), 1, 3, 0xE9},
                 {"overlong C0 80", hex("C0 80"), 0, -1, 0},
                 {"overlong C1 BF", hex("C1 BF"), 0, -1, 0},
                 {"overlong E0 80 80", hex("E0 80 80"), 0, -1, 0},
                 {"overlong E0 9F BF", hex("E0 9F BF"), 0, -1, 0},
                 {"overlong F0 80 80 80", hex("F0 80 80 80"), 0, -1, 0},
                 {"overlong F0 8F BF BF", hex("F0 8F BF BF"), 0, -1, 0},
                 {"above U+10FFFF", hex("F4 90 80 80"), 0, -1, 0},
                 {"five-byte lead", hex("F8 80 80 80 80"), 0, -1, 0},
                 {"continuation lead", hex("80"), 0, -1, 0},
                 {"truncated two", hex("C3"), 0, -1, 0},
                 {"truncated four", hex("F0 9F 98"), 0, -1, 0},
                 {"bad continuation", hex("C3 41"), 0, -1, 0},
                 {"nothing left", hex("41"), 1, -1, 0}});
  checkDecoding(utf8, "decodeCharSkipping", &ICharEncoding::decodeCharSkipping,
                {{"skips stray bytes", hex("80 BF 41"), 0, 3, 0x41},
                 {"skips a truncated lead", hex("E0 A4 C3 A9"), 0, 4, 0xE9},
                 {"nothing decodes", hex("80 80"), 0, -1, 0}});
  checkDecoding(utf8, "decodePrevChar", &ICharEncoding::decodePrevChar,
                {{"ascii after stray byte", hex("41 80"), 2, 0, 0x41},
                 {"two bytes", hex("41 C3 A9"), 3, 1, 0xE9},
                 {"four bytes", hex("F0 9F 98 80"), 4, 0, 0x1F600},
                 {"lead not ending at offset", hex("C3 A9 80"), 3, -1, 0},
                 {"truncated lead", hex("41 E0 A4"), 3, -1, 0},
                 {"at the start", hex("41"), 0, -1, 0}});
  checkDecoding(utf8, "decodePrevCharSkipping", &ICharEncoding::decodePrevCharSkipping,
                {{"character before stray byte", hex("C3 A9 80"), 3, 0, 0xE9},
                 {"ascii", hex("41 42"), 2, 1, 0x42},
                 {"truncated lead skipped", hex("41 E0 A4"), 3, 0, 0x41},
                 {"nothing before", hex("80 80"), 2, -1, 0}});

  Bytes text = hex("41 80 42");
  EXPECT_EQ(2, utf8.countChars(text.data(), 3, 0));
  EXPECT_EQ(3, utf8.getOffsetOfChar(text.data(), 3, 2));
  EXPECT_EQ(-1, utf8.getOffsetOfChar(text.data(), 3, 3));
  EXPECT_EQ(1, utf8.countChars(text.data(), 3, 1));
  Bytes mixed = hex("80 C3 A9 41");
  EXPECT_EQ(1, utf8.findCharStart(mixed.data(), 4, 0));
  EXPECT_EQ(-1, utf8.getCharLength(mixed.data(), 4, 0));
  EXPECT_EQ(2, utf8.getCharLength(mixed.data(), 4, 1));
  EXPECT_EQ(1, utf8.findPrevCharStart(mixed.data(), 4, 3));
  EXPECT_EQ(-1, utf8.findPrevCharStart(mixed.data(), 4, 1));
  Bytes terminated = hex("C3 A9 41 00 42");
  EXPECT_EQ(3, utf8.getTerminatedLength(terminated.data()));
}

TEST(CharEncodingsTest, Utf8Encoding) {
  ICharEncoding& utf8 = *ovra::getUTF8Encoding();
  checkEncoding(utf8, {{0x41, 8, 0, hex("41")},
                       {0xE9, 8, 0, hex("C3 A9")},
                       {0x800, 8, 0, hex("E0 A0 80")},
                       {0xD800, 8, 0, hex("ED A0 80")},
                       {0x1F600, 8, 0, hex("F0 9F 98 80")},
                       {0x10FFFF, 8, 0, hex("F4 8F BF BF")},
                       {0xE9, 3, 1, hex("C3 A9")},
                       {0x800, 2, 0, {}},
                       {0xE9, 3, 2, {}},
                       {0x110000, 8, 0, {}},
                       {0xFFFFFFFF, 8, 0, {}}});
  EXPECT_EQ(0, utf8.getEncodedLength(0x110000));
  EXPECT_EQ(1, utf8.getEncodedLength(0));
  EXPECT_EQ(3, utf8.getEncodedLength(0xFFFF));
  EXPECT_EQ(4, utf8.getMaxCharSize());
  EXPECT_TRUE(utf8.canDecodeBackwards());
  // The free functions are the same operations.
  unsigned char buffer[4];
  EXPECT_EQ(3, ovra::utf8EncodeChar(0x905, buffer, 4, 0));
  unsigned int c = 0;
  EXPECT_EQ(3, ovra::utf8DecodeChar(&c, buffer, 3, 0));
  EXPECT_EQ(0x905u, c);
  const int lengths[][2] = {{0x41, 1}, {0x80, -1}, {0xBF, -1}, {0xC3, 2},
                            {0xE0, 3}, {0xF0, 4},  {0xF7, 4},  {0xF8, -1}};
  for (auto& row : lengths)
    EXPECT_EQ(row[1], ovra::utf8SequenceLength(static_cast<unsigned char>(row[0]))) << row[0];
}

TEST(CharEncodingsTest, Utf8RoundTripsEveryPlane) {
  ICharEncoding& utf8 = *ovra::getUTF8Encoding();
  unsigned char buffer[4];
  for (unsigned int c = 0; c <= 0x10FFFF; c += 0x3F) {
    int end = utf8.encodeChar(c, buffer, 4, 0);
    ASSERT_EQ(utf8.getEncodedLength(c), end) << c;
    unsigned int back = 0;
    ASSERT_EQ(end, utf8.decodeChar(&back, buffer, end, 0)) << c;
    ASSERT_EQ(c, back);
    ASSERT_EQ(0, utf8.decodePrevChar(&back, buffer, end, end)) << c;
    ASSERT_EQ(c, back);
  }
}

TEST(CharEncodingsTest, Utf16) {
  ICharEncoding& utf16 = *ovra::getUTF16Encoding();
  checkDecoding(utf16, "decodeChar", &ICharEncoding::decodeChar,
                {{"unit", units16({0x41}), 0, 2, 0x41},
                 {"pair", units16({0xD83D, 0xDE00}), 0, 4, 0x1F600},
                 {"largest pair", units16({0xDBFF, 0xDFFF}), 0, 4, 0x10FFFF},
                 {"lone low", units16({0xDE00}), 0, -1, 0},
                 {"lone high", units16({0xD83D}), 0, -1, 0},
                 {"high then unit", units16({0xD83D, 0x41}), 0, -1, 0},
                 {"half a unit", hex("41"), 0, -1, 0}});
  checkDecoding(utf16, "decodeCharSkipping", &ICharEncoding::decodeCharSkipping,
                {{"skips lone low", units16({0xDE00, 0x42}), 0, 4, 0x42},
                 {"skips lone high", units16({0xD800, 0xD83D, 0xDE00}), 0, 6, 0x1F600},
                 {"nothing decodes", units16({0xDC00, 0xDC00}), 0, -1, 0}});
  checkDecoding(utf16, "decodePrevChar", &ICharEncoding::decodePrevChar,
                {{"lone high decodes backwards", units16({0xD800}), 2, 0, 0xD800},
                 {"pair", units16({0x41, 0xD83D, 0xDE00}), 6, 2, 0x1F600},
                 {"lone low", units16({0x41, 0xDE00}), 4, -1, 0},
                 {"low at the start", units16({0xDE00}), 2, -1, 0},
                 {"at the start", units16({0x41}), 0, -1, 0}});
  checkDecoding(utf16, "decodePrevCharSkipping", &ICharEncoding::decodePrevCharSkipping,
                {{"lone high skipped", units16({0xD800}), 2, -1, 0},
                 {"lone low skipped", units16({0x41, 0xDE00}), 4, 0, 0x41},
                 {"pair within the length", units16({0x41, 0xD83D, 0xDE00}), 4, 2, 0x1F600},
                 {"pair", units16({0xD83D, 0xDE00}), 4, 0, 0x1F600}});
  checkEncoding(utf16, {{0x41, 8, 0, units16({0x41})},
                        {0xFFFF, 8, 0, units16({0xFFFF})},
                        {0x1F600, 8, 0, units16({0xD83D, 0xDE00})},
                        {0x1F600, 3, 0, {}},
                        {0xD800, 8, 0, {}},
                        {0xDFFF, 8, 0, {}},
                        {0x110000, 8, 0, {}}});
  EXPECT_EQ(0, utf16.getEncodedLength(0xD800));
  EXPECT_EQ(0, utf16.getEncodedLength(0x80000000u));
  EXPECT_EQ(4, utf16.getEncodedLength(0x10000));

  Bytes text = units16({0x41, 0xDE00, 0xD83D, 0xDE00, 0x42});
  EXPECT_EQ(3, utf16.countChars(text.data(), size(text), 0));
  EXPECT_EQ(8, utf16.getOffsetOfChar(text.data(), size(text), 2));
  EXPECT_EQ(4, utf16.getCharLength(text.data(), size(text), 4));
  EXPECT_EQ(-1, utf16.getCharLength(text.data(), size(text), 2));
  EXPECT_EQ(4, utf16.findCharStart(text.data(), size(text), 2));
  EXPECT_EQ(4, utf16.findPrevCharStart(text.data(), size(text), 8));
  EXPECT_EQ(0, utf16.findPrevCharStart(text.data(), size(text), 4));
  EXPECT_EQ(-1, utf16.findPrevCharStart(text.data(), size(text), 1));
  Bytes terminated = units16({0x41, 0xE9, 0, 0x42});
  EXPECT_EQ(4, utf16.getTerminatedLength(terminated.data()));
}

TEST(CharEncodingsTest, Utf32) {
  ICharEncoding& utf32 = *ovra::getUTF32Encoding();
  Bytes text = units32({0x41, 0xFFFFFFFF});
  checkDecoding(utf32, "decodeChar", &ICharEncoding::decodeChar,
                {{"unit", text, 0, 4, 0x41},
                 {"any value", text, 4, 8, 0xFFFFFFFF},
                 {"partial unit", hex("41 00 00"), 0, -1, 0}});
  checkDecoding(utf32, "decodePrevChar", &ICharEncoding::decodePrevChar,
                {{"unit", text, 8, 4, 0xFFFFFFFF}, {"before the start", text, 3, -1, 0}});
  checkEncoding(utf32, {{0x1F600, 8, 0, units32({0x1F600})},
                        {0xFFFFFFFF, 8, 4, units32({0xFFFFFFFF})},
                        {0x41, 7, 4, {}}});
  Bytes seven(7, 0x41);
  EXPECT_EQ(1, utf32.countChars(seven.data(), 7, 0));
  EXPECT_EQ(4, utf32.getOffsetOfChar(seven.data(), 7, 1));
  EXPECT_EQ(-1, utf32.getOffsetOfChar(seven.data(), 7, 2));
  EXPECT_EQ(-1, utf32.findCharStart(seven.data(), 7, 4));
  EXPECT_EQ(0, utf32.findPrevCharStart(seven.data(), 7, 4));
  EXPECT_EQ(-1, utf32.findPrevCharStart(seven.data(), 7, 3));
  Bytes terminated = units32({0x41, 0x10000, 0, 0x42});
  EXPECT_EQ(8, utf32.getTerminatedLength(terminated.data()));
}

TEST(CharEncodingsTest, Latin1) {
  ICharEncoding& latin1 = *ovra::getLatin1Encoding();
  checkDecoding(latin1, "decodeChar", &ICharEncoding::decodeChar,
                {{"byte", hex("E9"), 0, 1, 0xE9}, {"past the end", hex("E9"), 1, -1, 0}});
  checkDecoding(latin1, "decodePrevChar", &ICharEncoding::decodePrevChar,
                {{"byte", hex("41 FF"), 2, 1, 0xFF}, {"at the start", hex("41"), 0, -1, 0}});
  checkEncoding(latin1, {{0xE9, 8, 0, hex("E9")},
                         {0x20AC, 8, 0, hex("3F")},
                         {0x10FFFF, 8, 0, hex("3F")},
                         {0x41, 2, 2, {}}});
  Bytes text = hex("41 80 FF");
  EXPECT_EQ(2, latin1.countChars(text.data(), 3, 1));
  EXPECT_EQ(3, latin1.getOffsetOfChar(text.data(), 3, 3));
  EXPECT_EQ(-1, latin1.getOffsetOfChar(text.data(), 3, 4));
  EXPECT_EQ(-1, latin1.findCharStart(text.data(), 3, 3));
  EXPECT_EQ(1, latin1.getMaxCharSize());
}

// In this runtime's "C" locale the code page maps bytes 0x80-0xFF to U+0080-U+00FF and
// has nothing above U+00FF.
TEST(CharEncodingsTest, CodePage) {
  ASSERT_EQ(1u, MB_CUR_MAX);
  ICharEncoding& cp = *ovra::getCPEncoding();
  checkDecoding(cp, "decodeChar", &ICharEncoding::decodeChar,
                {{"ascii", hex("41"), 0, 1, 0x41},
                 {"high byte", hex("E9"), 0, 1, 0xE9},
                 {"NUL counts one byte", hex("00 41"), 0, 1, 0},
                 {"nothing left", hex("41"), 1, -1, 0}});
  checkEncoding(cp, {{0x41, 8, 0, hex("41")},
                     {0xE9, 8, 3, hex("E9")},
                     {0xE9, 1, 0, hex("E9")},
                     {0xE9, 1, 1, {}},
                     {0x20AC, 8, 0, {}},
                     {0x10041, 8, 0, {}}});
  EXPECT_EQ(0, cp.getEncodedLength(0x3A9));
  EXPECT_EQ(0, ovra::cpEncodedLength(0x10000));
  EXPECT_EQ(1, ovra::cpEncodedLength(0xFF));
  EXPECT_EQ(1, cp.getMaxCharSize());
  Bytes text = hex("41 E9 42");
  EXPECT_EQ(3, cp.countChars(text.data(), 3, 0));
  EXPECT_EQ(2, cp.getOffsetOfChar(text.data(), 3, 2));

  EXPECT_FALSE(cp.canDecodeBackwards());
  unsigned int c;
  int count;
  EXPECT_THROW(cp.findPrevCharStart(text.data(), 3, 3), ovra::CMethodNotImplementedError);
  EXPECT_THROW(cp.decodePrevChar(&c, text.data(), 3, 3), ovra::CMethodNotImplementedError);
  EXPECT_THROW(cp.decodePrevCharSkipping(&c, text.data(), 3, 3), ovra::CMethodNotImplementedError);
  EXPECT_THROW(cp.decodeCharsBackwards(&c, 1, &count, text.data(), 3, 3, nullptr),
               ovra::CMethodNotImplementedError);
}

TEST(CharEncodingsTest, NotImplementedErrorText) {
  try {
    unsigned char byte = 0x41;
    ovra::getCPEncoding()->findPrevCharStart(&byte, 1, 1);
    FAIL() << "no exception";
  } catch (const ovra::CMethodNotImplementedError& e) {
    EXPECT_STREQ("Method not implemented (): unspecified method.", e.what());
    EXPECT_STREQ("Object error", static_cast<const char*>(ovra::toCPString(e.getTitle())->data()));
  }
}

// Runs record where each step began, so skipped bytes lie before their character.
TEST(CharEncodingsTest, DecodeRunsForwardsAndBackwards) {
  ICharEncoding& utf8 = *ovra::getUTF8Encoding();
  Bytes text = hex("41 80 C3 A9 42");
  unsigned int codePoints[4];
  int offsets[4];
  int count = -1;
  EXPECT_EQ(5, utf8.decodeChars(codePoints, 4, &count, text.data(), 5, 0, offsets));
  ASSERT_EQ(3, count);
  EXPECT_EQ((std::vector<unsigned int>{0x41, 0xE9, 0x42}),
            std::vector<unsigned int>(codePoints, codePoints + 3));
  EXPECT_EQ((std::vector<int>{0, 1, 4}), std::vector<int>(offsets, offsets + 3));

  EXPECT_EQ(1, utf8.decodeChars(codePoints, 1, &count, text.data(), 5, 0, nullptr));
  EXPECT_EQ(1, count);

  EXPECT_EQ(0, utf8.decodeCharsBackwards(codePoints, 4, &count, text.data(), 5, 5, offsets));
  ASSERT_EQ(3, count);
  EXPECT_EQ((std::vector<unsigned int>{0x42, 0xE9, 0x41}),
            std::vector<unsigned int>(codePoints, codePoints + 3));
  EXPECT_EQ((std::vector<int>{4, 2, 0}), std::vector<int>(offsets, offsets + 3));

  EXPECT_EQ(4, utf8.decodeCharsBackwards(codePoints, 0, &count, text.data(), 5, 4, offsets));
  EXPECT_EQ(0, count);
}

}  // namespace
