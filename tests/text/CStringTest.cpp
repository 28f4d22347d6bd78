// CString storage: the buffer modes, slices, positions, single characters, the hash
// code and transcoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors/CMethodNotImplementedError.h"
#include "core/object/CObject.h"
#include "text/CCPString.h"
#include "text/CLatin1String.h"
#include "text/CString.h"
#include "text/CStringSlice.h"
#include "text/CUTF32String.h"
#include "text/CUTF8String.h"
#include "text/CWCharString.h"
#include "text/encodings/CharEncodings.h"

namespace {

using ovra::CString;
using ovra::IString;
using ovra::P;
using Position = IString::Position;

std::vector<unsigned int> codePointsOf(const IString& s) {
  std::vector<unsigned int> result;
  Position p;
  while (p.charIndex < s.length()) result.push_back(s.nextChar(p));
  return result;
}

std::string bytesOf(const IString& s) {
  return std::string(static_cast<const char*>(s.data()), s.byteLength());
}

int referencesOf(const IString& s) {
  return dynamic_cast<const ovra::CObject&>(s).getReferenceCount();
}

const unsigned char* utf8(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

// The same three-letter text in each of the five encodings.
std::vector<P<IString>> abcInEveryEncoding() {
  static const unsigned int abc32[] = {'a', 'b', 'c', 0};
  return {ovra::CUTF8String::create(utf8("abc"), -1, -1, CString::kBorrow),
          ovra::CWCharString::create(L"abc", -1, -1, CString::kBorrow),
          ovra::CUTF32String::create(abc32, -1, CString::kBorrow),
          ovra::CCPString::create(utf8("abc"), -1, -1, CString::kBorrow),
          ovra::CLatin1String::create("abc", -1, CString::kBorrow)};
}

TEST(CStringTest, CopyModeKeepsItsOwnTerminatedBuffer) {
  char text[] = "abcdef";
  P<IString> s = CString::create(text, 3, -1, false, ovra::getUTF8Encoding().get(), CString::kCopy);
  text[0] = 'X';
  EXPECT_NE(static_cast<const void*>(text), s->data());
  EXPECT_EQ("abc", bytesOf(*s));
  EXPECT_TRUE(s->isTerminated());
  EXPECT_EQ('\0', static_cast<const char*>(s->data())[3]);
  EXPECT_EQ(3, s->length());
  EXPECT_EQ(3, s->byteLength());
}

TEST(CStringTest, BorrowModeReadsTheCallersBuffer) {
  wchar_t text[] = L"abc";
  P<IString> s = ovra::CWCharString::create(text, -1, -1, CString::kBorrow);
  EXPECT_EQ(static_cast<const void*>(text), s->data());
  EXPECT_TRUE(s->isTerminated());
  EXPECT_EQ(6, s->byteLength());
  text[1] = L'X';
  EXPECT_EQ(L'X', s->getChar(1));

  P<IString> part = ovra::CWCharString::create(text, 4, -1, CString::kBorrow);
  EXPECT_FALSE(part->isTerminated());
  EXPECT_EQ(2, part->length());
}

TEST(CStringTest, AdoptModeTakesTheBuffer) {
  wchar_t* buffer = new wchar_t[3]{L'h', L'i', 0};
  P<IString> s = ovra::CWCharString::create(buffer, -1, -1, CString::kAdopt);
  EXPECT_EQ(static_cast<const void*>(buffer), s->data());
  EXPECT_EQ(2, s->length());
  EXPECT_TRUE(s->isTerminated());
}

TEST(CStringTest, CopyConstructorCopiesABorrowedBuffer) {
  const char text[] = "abcdef";
  CString borrowed(text, 4, CString::kBorrow);
  EXPECT_FALSE(borrowed.isTerminated());
  CString copy(borrowed);
  EXPECT_NE(borrowed.data(), copy.data());
  EXPECT_TRUE(copy.isTerminated());
  EXPECT_EQ("abcd", bytesOf(copy));
  EXPECT_EQ(4, copy.length());
  EXPECT_EQ(ovra::kLatin1EncodingId, copy.getEncodingId());
}

TEST(CStringTest, Latin1ConstructorMeasuresOnlyWithoutALength) {
  CString measured("caf\xE9", -1, CString::kBorrow);
  EXPECT_EQ(4, measured.length());
  EXPECT_TRUE(measured.isTerminated());
  EXPECT_EQ(0xE9u, measured.getChar(3));
  CString given("caf\xE9", 4, CString::kBorrow);
  EXPECT_FALSE(given.isTerminated());
  EXPECT_TRUE(given.hasEncoding(ovra::kLatin1EncodingId));
}

// Bytes read from a file need not end on a unit boundary: a partial last unit is not
// part of the text, so every walk, search and edit sees the whole units only.
TEST(CStringTest, APartialLastUnitIsNotPartOfTheText) {
  // "abc" and the first byte of one more 'b' in each wide encoding.
  static const wchar_t units16[] = {L'a', L'b', L'c', L'b'};
  static const unsigned int units32[] = {'a', 'b', 'c', 'b'};
  struct Row {
    const char* name;
    P<IString> text;
    int byteLength;
  };
  const Row rows[] = {
      {"UTF-16 copied",
       CString::create(units16, 7, -1, false, ovra::getUTF16Encoding().get(), CString::kCopy), 6},
      {"UTF-16 borrowed, said to be terminated",
       CString::create(units16, 7, -1, true, ovra::getUTF16Encoding().get(), CString::kBorrow), 6},
      {"UTF-16 string class", ovra::CWCharString::create(units16, 7, -1, CString::kBorrow), 6},
      {"UTF-32 copied",
       CString::create(units32, 15, -1, false, ovra::getUTF32Encoding().get(), CString::kCopy), 12},
      {"UTF-32 borrowed",
       CString::create(units32, 13, -1, true, ovra::getUTF32Encoding().get(), CString::kBorrow),
       12}};
  const std::vector<unsigned int> abc = {'a', 'b', 'c'};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const IString& s = *row.text;
    ASSERT_EQ(3, s.length());
    EXPECT_EQ(row.byteLength, s.byteLength());
    EXPECT_EQ(abc, codePointsOf(s));
    EXPECT_EQ(Position(3, row.byteLength), s.positionAt(3));

    // A backward walk from the end reads the same characters and stops at the start; it
    // is bounded here, so that a walk that never ends shows as a failure.
    std::vector<unsigned int> back;
    Position p = Position::end();
    for (int steps = 0; steps < 8 && p.charIndex != 0; ++steps)
      back.insert(back.begin(), s.prevChar(p));
    EXPECT_EQ(abc, back);
    EXPECT_EQ(Position(0, 0), p);

    EXPECT_EQ(2, s.findLast('c', Position::end()).charIndex);
    EXPECT_EQ(1, s.findLast(L"bc", Position::end()).charIndex);
    EXPECT_EQ((std::vector<unsigned int>{'a', 'b'}), codePointsOf(*s.trimRight('c')));
    P<IString> longer = s.append(L"d");
    EXPECT_EQ((std::vector<unsigned int>{'a', 'b', 'c', 'd'}), codePointsOf(*longer));
    EXPECT_EQ(row.byteLength / 3 * 4, longer->byteLength());
    if (s.isTerminated()) {
      EXPECT_EQ(0u, static_cast<const unsigned char*>(s.data())[s.byteLength()]);
    }
  }
  EXPECT_FALSE(rows[1].text->isTerminated()) << "the partial unit stands where the "
                                                "terminator was said to be";
}

TEST(CStringTest, SliceKeepsItsOwnerAlive) {
  P<IString> owner = ovra::CUTF8String::create(utf8("hello world"), -1, -1, CString::kCopy);
  const unsigned char* bytes = static_cast<const unsigned char*>(owner->data());
  P<IString> slice =
      ovra::CStringSlice::create(bytes + 6, 5, 5, ovra::getUTF8Encoding().get(), owner.get());
  EXPECT_EQ(2, referencesOf(*owner));
  EXPECT_FALSE(slice->isTerminated());
  owner.reset();
  EXPECT_EQ("world", bytesOf(*slice));
  EXPECT_EQ(5, slice->length());

  P<IString> terminated = slice->toTerminated();
  EXPECT_NE(slice.get(), terminated.get());
  EXPECT_TRUE(terminated->isTerminated());
  EXPECT_EQ("world", bytesOf(*terminated));
  EXPECT_STREQ("world", static_cast<const char*>(terminated->data()));
}

TEST(CStringTest, SliceReleasesItsOwner) {
  P<IString> owner = ovra::CUTF8String::create(utf8("abc"), -1, -1, CString::kCopy);
  {
    P<IString> slice = ovra::CStringSlice::create(static_cast<const unsigned char*>(owner->data()),
                                                  1, 1, ovra::getUTF8Encoding().get(), owner.get());
    // A slice of the slice holds the slice, not the owner.
    P<IString> inner = ovra::CStringSlice::create(static_cast<const unsigned char*>(slice->data()),
                                                  1, 1, ovra::getUTF8Encoding().get(), slice.get());
    EXPECT_EQ(2, referencesOf(*owner));
    EXPECT_EQ(2, referencesOf(*slice));
  }
  EXPECT_EQ(1, referencesOf(*owner));
}

TEST(CStringTest, ToTerminatedOfATerminatedStringIsTheString) {
  P<IString> s = ovra::CUTF8String::create(utf8("abc"), -1, -1, CString::kBorrow);
  P<IString> same = s->toTerminated();
  EXPECT_EQ(s.get(), same.get());
}

TEST(CStringTest, EmptyString) {
  P<IString> empty = ovra::CUTF8String::create(utf8(""), -1, -1, CString::kBorrow);
  EXPECT_EQ(0, empty->length());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(Position(0, 0), empty->positionAt(0));
  EXPECT_EQ(0u, empty->getChar(0));
  EXPECT_EQ(0u, empty->charAt(0));
  Position p;
  EXPECT_EQ(0u, empty->nextChar(p));
  EXPECT_EQ(Position(0, 0), p);
  EXPECT_EQ(0, empty->hashCode());
}

TEST(CStringTest, PositionsAndAdvance) {
  // a, e-acute (2 bytes), U+0905 (3 bytes), U+1F600 (4 bytes), z.
  P<IString> s = ovra::CUTF8String::create(utf8("a\xC3\xA9\xE0\xA4\x85\xF0\x9F\x98\x80z"), -1, -1,
                                           CString::kBorrow);
  ASSERT_EQ(5, s->length());
  const int offsets[] = {0, 1, 3, 6, 10, 11};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(Position(i, offsets[i]), s->positionAt(i)) << i;
  EXPECT_EQ(Position::end(), s->positionAt(-1));
  EXPECT_EQ(Position(5, 11), s->positionAt(s->length()));
  Position two(2, 3);
  EXPECT_EQ(two, s->advance(two, 0));
  EXPECT_EQ(Position(4, 10), s->advance(two, 2));
  EXPECT_EQ(Position(1, 1), s->advance(two, -1));
  EXPECT_EQ(Position(5, 11), s->advance(Position(), 5));
  // Past the end there is no byte offset, as for positionAt.
  EXPECT_EQ(Position(6, -1), s->advance(two, 4));
  EXPECT_EQ(Position(7, -1), s->advance(s->positionAt(6), 1));
}

TEST(CStringTest, CharactersForwardsAndBackwards) {
  P<IString> s =
      ovra::CUTF8String::create(utf8("a\xC3\xA9\xF0\x9F\x98\x80"), -1, -1, CString::kBorrow);
  EXPECT_EQ((std::vector<unsigned int>{'a', 0xE9, 0x1F600}), codePointsOf(*s));
  Position p = s->positionAt(3);
  EXPECT_EQ(0x1F600u, s->prevChar(p));
  EXPECT_EQ(Position(2, 3), p);
  EXPECT_EQ(0xE9u, s->prevChar(p));
  EXPECT_EQ('a', s->prevChar(p));
  EXPECT_EQ(Position(0, 0), p);
  EXPECT_EQ(0u, s->prevChar(p));
  EXPECT_EQ(Position(0, 0), p);
  Position end = s->positionAt(3);
  EXPECT_EQ(0u, s->nextChar(end));
  EXPECT_EQ(Position(3, 7), end);

  EXPECT_EQ(0xE9u, s->getChar(1));
  EXPECT_EQ(0xE9u, s->charAt(Position(1, 1)));
  EXPECT_EQ(0u, s->charAt(3));
  EXPECT_EQ(0u, s->charAt(-1));
  EXPECT_EQ(0u, s->charAt(Position(-1, -1)));
  Position marker = Position::end();
  EXPECT_EQ(0u, s->nextChar(marker));
  EXPECT_EQ(Position::end(), marker);
  EXPECT_TRUE(s->canIterateBackwards());
}

TEST(CStringTest, UndecodableBytesAreNotCharacters) {
  P<IString> s = ovra::CUTF8String::create(utf8("A\x80\x80"
                                                "B"),
                                           -1, -1, CString::kBorrow);
  EXPECT_EQ(2, s->length());
  EXPECT_EQ((std::vector<unsigned int>{'A', 'B'}), codePointsOf(*s));
  Position end = s->positionAt(2);
  EXPECT_EQ(Position(2, 4), end);
  EXPECT_EQ('B', s->prevChar(end));
  EXPECT_EQ(Position(1, 3), end);
}

// Malformed sequences: the same characters read forwards, read backwards, counted and
// transcoded, the undecodable units left out every time.
TEST(CStringTest, MalformedTextReadsAlikeBothWays) {
  static const wchar_t units16[] = {L'A', 0xDE00, 0xD83D, 0xDE00, 0xD800, L'B'};
  struct Row {
    const char* name;
    P<IString> text;
    std::vector<unsigned int> chars;
  };
  const Row rows[] = {
      {"UTF-8 stray continuations",
       ovra::CUTF8String::create(utf8("A\x80\xBF"
                                      "B"),
                                 -1, -1, CString::kBorrow),
       {'A', 'B'}},
      {"UTF-8 truncated lead",
       ovra::CUTF8String::create(utf8("\xE0\xA4"
                                      "C\xC3\xA9"),
                                 -1, -1, CString::kBorrow),
       {'C', 0xE9}},
      {"UTF-8 overlong and out of range",
       ovra::CUTF8String::create(utf8("\xC0\x80Z\xF4\x90\x80\x80"), -1, -1, CString::kBorrow),
       {'Z'}},
      {"UTF-16 lone surrogates",
       ovra::CWCharString::create(units16, sizeof units16, -1, CString::kBorrow),
       {'A', 0x1F600, 'B'}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const IString& s = *row.text;
    ASSERT_EQ(static_cast<int>(row.chars.size()), s.length());
    EXPECT_EQ(row.chars, codePointsOf(s));

    std::vector<unsigned int> back;
    Position p = s.positionAt(s.length());
    for (int i = s.length() - 1; i >= 0; --i) {
      back.insert(back.begin(), s.prevChar(p));
      EXPECT_EQ(i, p.charIndex);
    }
    EXPECT_EQ(row.chars, back);
    EXPECT_EQ(0u, s.prevChar(p));

    CString utf32(s, ovra::getUTF32Encoding().get());
    EXPECT_EQ(s.length(), utf32.length());
    EXPECT_EQ(row.chars, codePointsOf(utf32));
    EXPECT_EQ(utf32.hashCode(), s.hashCode());
  }
}

TEST(CStringTest, CodePageStringsCannotStepBack) {
  P<IString> s = ovra::CCPString::create(utf8("ab"), -1, -1, CString::kBorrow);
  EXPECT_FALSE(s->canIterateBackwards());
  Position start;
  EXPECT_EQ(0u, s->prevChar(start));
  Position later = s->positionAt(1);
  EXPECT_THROW(s->prevChar(later), ovra::CMethodNotImplementedError);
}

TEST(CStringTest, HashCode) {
  for (const P<IString>& s : abcInEveryEncoding())
    EXPECT_EQ(6959, s->hashCode()) << std::hex << s->getEncodingId();
  EXPECT_EQ(97, CString("a", -1, CString::kBorrow).hashCode());
  EXPECT_EQ(882, CString("ab", -1, CString::kBorrow).hashCode());

  // The same non-ASCII text hashes alike in every encoding that holds it.
  static const unsigned int text32[] = {0xE9, 0x3A9, 0x1F600, 0};
  P<IString> utf32 = ovra::CUTF32String::create(text32, -1, CString::kBorrow);
  P<IString> utf8Copy = CString::create(*utf32, ovra::getUTF8Encoding().get());
  P<IString> utf16 =
      ovra::CWCharString::create(L"\u00E9\u03A9\U0001F600", -1, -1, CString::kBorrow);
  EXPECT_EQ(utf32->hashCode(), utf8Copy->hashCode());
  EXPECT_EQ(utf32->hashCode(), utf16->hashCode());
  // A long text stays within 31 bits.
  std::string longText(1000, '\x7F');
  int h = CString(longText.c_str(), -1, CString::kBorrow).hashCode();
  EXPECT_GE(h, 0);
}

TEST(CStringTest, TranscodingKeepsWhatTheTargetHolds) {
  static const unsigned int text[] = {0x61, 0xE9, 0x3A9, 0};
  P<IString> source = ovra::CUTF32String::create(text, -1, CString::kBorrow);

  CString toUtf8(*source, ovra::getUTF8Encoding().get());
  EXPECT_EQ(3, toUtf8.length());
  EXPECT_EQ("a\xC3\xA9\xCE\xA9", bytesOf(toUtf8));
  EXPECT_TRUE(toUtf8.isTerminated());

  CString toCodePage(*source, ovra::getCPEncoding().get());
  EXPECT_EQ(2, toCodePage.length());
  EXPECT_EQ("a\xE9", bytesOf(toCodePage));

  CString toLatin1(*source, ovra::getLatin1Encoding().get());
  EXPECT_EQ(3, toLatin1.length());
  EXPECT_EQ("a\xE9?", bytesOf(toLatin1));
  EXPECT_EQ('\0', static_cast<const char*>(toLatin1.data())[3]);

  ovra::CWCharString toUtf16(toUtf8);
  EXPECT_EQ(std::wstring(L"a\u00E9\u03A9"), static_cast<const wchar_t*>(toUtf16.data()));
}

TEST(CStringTest, MeasureAndEncodeIntoThisEncoding) {
  static const unsigned int omega[] = {0x61, 0x3A9};
  ovra::TCountedArray<unsigned int> text(omega, 2);
  P<IString> target = ovra::CUTF8String::create(utf8("x"), -1, -1, CString::kBorrow);
  const CString& utf8Target = dynamic_cast<const CString&>(*target);

  ovra::CStringCursor cursor(text);
  int bytes = -1;
  int chars = -1;
  ASSERT_TRUE(utf8Target.measureEncoded(cursor, bytes, chars));
  EXPECT_EQ(3, bytes);
  EXPECT_EQ(2, chars);
  unsigned char buffer[5] = {'#', '#', '#', '#', '#'};
  EXPECT_EQ(4, utf8Target.encodeInto(cursor, buffer, 5, 1));
  EXPECT_EQ(std::string("#a\xCE\xA9#"), std::string(reinterpret_cast<char*>(buffer), 5));
  EXPECT_EQ(-1, utf8Target.encodeInto(cursor, buffer, 3, 1));

  P<IString> codePage = ovra::CCPString::create(utf8("x"), -1, -1, CString::kBorrow);
  EXPECT_FALSE(dynamic_cast<const CString&>(*codePage).measureEncoded(cursor, bytes, chars));
}

}  // namespace
