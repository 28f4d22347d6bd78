// The string handle: constructors, makers, the shared empty and null strings, the
// conversions to one encoding and the forwarding operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/object/CObject.h"
#include "tests/support/TextHelpers.h"
#include "text/CString.h"
#include "text/CWCharString.h"
#include "text/encodings/CharEncodings.h"
#include "text/String.h"

namespace {

using ovra::IString;
using ovra::P;
using ovra::String;

std::string bytesOf(const String& s) {
  return std::string(static_cast<const char*>(s->data()), s->byteLength());
}

std::wstring wideOf(const String& s) {
  return std::wstring(static_cast<const wchar_t*>(s->data()), s->byteLength() / 2);
}

int referencesOf(const IString* s) {
  return dynamic_cast<const ovra::CObject*>(s)->getReferenceCount();
}

TEST(StringTest, EmptyAndNullHandles) {
  String empty;
  EXPECT_EQ(0, empty->length());
  EXPECT_FALSE(empty->isNull());
  EXPECT_TRUE(empty->isTerminated());
  EXPECT_EQ(ovra::getEmptyString().get(), empty.get());

  String null{String::Null()};
  EXPECT_EQ(0, null->length());
  EXPECT_TRUE(null->isNull());
  EXPECT_TRUE(null->isTerminated());
  EXPECT_TRUE(null->hasEncoding(ovra::kUTF8EncodingId));
  EXPECT_EQ(ovra::getNullUTF8String().get(), null.get());

  String fromNullChars(static_cast<const char*>(nullptr));
  EXPECT_EQ(null.get(), fromNullChars.get());
  String fromNullWide(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(fromNullWide->isNull());
  EXPECT_TRUE(fromNullWide->hasEncoding(ovra::kUTF16EncodingId));
  String fromNullPointer(static_cast<IString*>(nullptr));
  EXPECT_EQ(null.get(), fromNullPointer.get());
  String fromEmptyP{P<IString>()};
  EXPECT_EQ(null.get(), fromEmptyP.get());
}

TEST(StringTest, SharedStringsAreDistinctSingletons) {
  struct Row {
    P<IString>& (*accessor)();
    unsigned int encoding;
    bool null;
  };
  const Row rows[] = {{&ovra::getEmptyString, ovra::kUTF8EncodingId, false},
                      {&ovra::getNullUTF8String, ovra::kUTF8EncodingId, true},
                      {&ovra::getNullUTF16String, ovra::kUTF16EncodingId, true},
                      {&ovra::getNullUTF32String, ovra::kUTF32EncodingId, true},
                      {&ovra::getNullCPString, ovra::kCPEncodingId, true},
                      {&ovra::getNullLatin1String, ovra::kLatin1EncodingId, true}};
  std::vector<IString*> seen;
  for (const Row& row : rows) {
    IString* s = row.accessor().get();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(s, row.accessor().get());
    EXPECT_EQ(row.encoding, s->getEncodingId());
    EXPECT_EQ(row.null, s->isNull());
    EXPECT_EQ(0, s->length());
    EXPECT_EQ(0, s->byteLength());
    EXPECT_TRUE(s->isTerminated());
    // The terminator of the encoding follows: one zero unit.
    const unsigned char* data = static_cast<const unsigned char*>(s->data());
    for (int i = 0; i < s->getEncoding()->getEncodedLength(0); ++i) EXPECT_EQ(0, data[i]);
    for (IString* other : seen) EXPECT_NE(other, s);
    seen.push_back(s);
  }
}

TEST(StringTest, ConstructorsBorrowTheCallersText) {
  wchar_t wide[] = L"abc";
  String s(wide);
  EXPECT_EQ(static_cast<const void*>(wide), s->data());
  EXPECT_TRUE(s->hasEncoding(ovra::kUTF16EncodingId));
  wide[0] = L'z';
  EXPECT_EQ(L'z', s->charAt(0));

  char narrow[] = "caf\xE9";
  String cp(narrow);
  EXPECT_EQ(static_cast<const void*>(narrow), cp->data());
  EXPECT_TRUE(cp->hasEncoding(ovra::kCPEncodingId));
  EXPECT_EQ(4, cp->length());
  EXPECT_EQ(0xE9u, cp->charAt(3));
}

TEST(StringTest, PointerConstructorsShareTheObject) {
  P<IString> object = ovra::CWCharString::create(L"x", -1, -1, ovra::CString::kCopy);
  IString* raw = object.get();
  {
    String byReference(object);
    String byPointer(raw);
    EXPECT_EQ(raw, byReference.get());
    EXPECT_EQ(3, referencesOf(raw));
  }
  EXPECT_EQ(1, referencesOf(raw));
  String taken(std::move(object));
  EXPECT_EQ(nullptr, object.get());
  EXPECT_EQ(raw, taken.get());
  EXPECT_EQ(1, referencesOf(raw));
}

TEST(StringTest, CopyMakers) {
  char narrow[] = "abc";
  String cp = String::copyOf(narrow);
  narrow[0] = 'z';
  EXPECT_EQ("abc", bytesOf(cp));
  EXPECT_TRUE(cp->hasEncoding(ovra::kCPEncodingId));
  EXPECT_EQ("ab", bytesOf(String::copyOf("abc", 2)));

  String wide = String::copyOf(L"abcd", 3);
  EXPECT_EQ(L"abc", wideOf(wide));
  EXPECT_TRUE(wide->isTerminated());
  EXPECT_EQ(6, wide->byteLength());

  const unsigned int points[] = {0x1F600, 0x41, 0};
  String utf32 = String::copyOf(points);
  EXPECT_EQ(2, utf32->length());
  EXPECT_EQ(8, utf32->byteLength());
  EXPECT_EQ(1, String::copyOf(points, 1)->length());

  String utf8 = String::copyOfUTF8("caf\xC3\xA9!", 5);
  EXPECT_EQ(4, utf8->length());
  EXPECT_EQ(0xE9u, utf8->charAt(3));
  EXPECT_TRUE(utf8->hasEncoding(ovra::kUTF8EncodingId));

  String latin1 = String::copyOfLatin1("caf\xE9");
  EXPECT_EQ(4, latin1->length());
  EXPECT_EQ(0xE9u, latin1->charAt(3));
  EXPECT_TRUE(latin1->hasEncoding(ovra::kLatin1EncodingId));
}

TEST(StringTest, NullSourcesGiveTheirEncodingsNullString) {
  EXPECT_EQ(ovra::getNullCPString().get(), String::copyOf(static_cast<const char*>(nullptr)).get());
  EXPECT_EQ(ovra::getNullCPString().get(),
            String::copyOf(static_cast<const char*>(nullptr), 3).get());
  EXPECT_EQ(ovra::getNullUTF16String().get(),
            String::copyOf(static_cast<const wchar_t*>(nullptr)).get());
  EXPECT_EQ(ovra::getNullUTF32String().get(),
            String::copyOf(static_cast<const unsigned int*>(nullptr)).get());
  EXPECT_EQ(ovra::getNullUTF8String().get(), String::copyOfUTF8(nullptr).get());
  EXPECT_EQ(ovra::getNullLatin1String().get(), String::copyOfLatin1(nullptr).get());
}

TEST(StringTest, AdoptAndBorrowMakers) {
  wchar_t* wideBuffer = new wchar_t[3]{L'h', L'i', 0};
  String wide = String::adopt(wideBuffer);
  EXPECT_EQ(static_cast<const void*>(wideBuffer), wide->data());
  EXPECT_EQ(2, wide->length());

  char* narrowBuffer = new char[3]{'h', 'o', 0};
  String narrow = String::adopt(narrowBuffer);
  EXPECT_EQ(static_cast<const void*>(narrowBuffer), narrow->data());
  EXPECT_TRUE(narrow->hasEncoding(ovra::kCPEncodingId));

  const wchar_t units[] = {L'a', 0xD83D, 0xDE00, L'b'};
  String borrowed = String::borrow(units, 3);
  EXPECT_EQ(static_cast<const void*>(units), borrowed->data());
  EXPECT_EQ(2, borrowed->length());
  EXPECT_EQ(0x1F600u, borrowed->charAt(1));
  EXPECT_FALSE(borrowed->isTerminated());
}

// -1 means up to the terminator in every maker, also in those that count units, where
// it must not be scaled to bytes first.
TEST(StringTest, MinusOneMeasuresUpToTheTerminatorInEveryMaker) {
  static const unsigned int points[] = {'a', 'b', 'c', 0};
  struct Row {
    const char* maker;
    String made;
    int byteLength;
  };
  const Row rows[] = {{"copyOf(const char*)", String::copyOf("abc", -1), 3},
                      {"copyOf(const wchar_t*)", String::copyOf(L"abc", -1), 6},
                      {"copyOf(const unsigned int*)", String::copyOf(points, -1), 12},
                      {"copyOfUTF8", String::copyOfUTF8("abc", -1), 3},
                      {"copyOfLatin1", String::copyOfLatin1("abc", -1), 3},
                      {"borrow", String::borrow(L"abc", -1), 6},
                      {"utf8ToWChar", ovra::utf8ToWChar("abc", -1), 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.maker);
    EXPECT_EQ(3, row.made->length());
    EXPECT_EQ(row.byteLength, row.made->byteLength());
    EXPECT_TRUE(row.made->isTerminated());
    EXPECT_TRUE(row.made + L"de" == String(L"abcde"));
  }
}

TEST(StringTest, LengthsBelowMinusOneAreInvalidArguments) {
  static const unsigned int points[] = {'a', 0};
  for (int length : {-2, -3, -2147483647 - 1}) {
    SCOPED_TRACE(length);
    EXPECT_THROW(String::copyOf("a", length), ovra::CInvalidArgError);
    EXPECT_THROW(String::copyOf(L"a", length), ovra::CInvalidArgError);
    EXPECT_THROW(String::copyOf(points, length), ovra::CInvalidArgError);
    EXPECT_THROW(String::copyOfUTF8("a", length), ovra::CInvalidArgError);
    EXPECT_THROW(String::copyOfLatin1("a", length), ovra::CInvalidArgError);
    EXPECT_THROW(String::borrow(L"a", length), ovra::CInvalidArgError);
    EXPECT_THROW(ovra::utf8ToWChar("a", length), ovra::CInvalidArgError);
  }
}

TEST(StringTest, ConversionsReturnTheStringWhenTheyCan) {
  String wide(L"abc");
  EXPECT_EQ(wide.get(), ovra::toWCharString(wide).get());

  String part(ovra::CWCharString::create(L"abcdef", 4, -1, ovra::CString::kBorrow));
  String terminated = ovra::toWCharString(part);
  EXPECT_NE(part.get(), terminated.get());
  EXPECT_TRUE(terminated->isTerminated());
  EXPECT_STREQ(L"ab", static_cast<const wchar_t*>(terminated->data()));

  String utf16Null = ovra::toWCharString(String(String::Null()));
  EXPECT_EQ(ovra::getNullUTF16String().get(), utf16Null.get());
  EXPECT_EQ(utf16Null.get(), ovra::toWCharString(utf16Null).get());
  EXPECT_EQ(ovra::getNullCPString().get(), ovra::toCPString(utf16Null).get());
  EXPECT_EQ(ovra::getNullLatin1String().get(), ovra::toLatin1String(utf16Null).get());
  EXPECT_EQ(ovra::getNullUTF8String().get(), ovra::toUTF8String(utf16Null).get());
}

TEST(StringTest, ConversionsTranscode) {
  String euro(L"a\u20AC");
  String latin1 = ovra::toLatin1String(euro);
  EXPECT_TRUE(latin1->hasEncoding(ovra::kLatin1EncodingId));
  EXPECT_EQ("a?", bytesOf(latin1));
  EXPECT_EQ(2, latin1->length());

  String cp = ovra::toCPString(String(L"a\u03A9\u00E9"));
  EXPECT_TRUE(cp->hasEncoding(ovra::kCPEncodingId));
  EXPECT_EQ("a\xE9", bytesOf(cp));
  EXPECT_EQ(2, cp->length());
  EXPECT_STREQ("a\xE9", static_cast<const char*>(cp->data()));

  String utf8 = ovra::toUTF8String(String::copyOfLatin1("\xE9"));
  EXPECT_EQ("\xC3\xA9", bytesOf(utf8));

  String wide = ovra::utf8ToWChar("caf\xC3\xA9", -1);
  EXPECT_TRUE(wide->hasEncoding(ovra::kUTF16EncodingId));
  EXPECT_EQ(L"caf\u00E9", wideOf(wide));
}

TEST(StringTest, ForwardingOperations) {
  String ab(L"ab");
  EXPECT_EQ(L"abcd", wideOf(toWCharString(ab + L"cd")));
  EXPECT_EQ(L"ab\u00E9", wideOf(toWCharString(ab + "\xE9")));
  EXPECT_EQ(L"xab", wideOf(toWCharString("x" + ab)));
  EXPECT_EQ(L"xab", wideOf(toWCharString(L"x" + ab)));
  String grown = ab;
  grown += String(L"c");
  grown += L"d";
  EXPECT_TRUE(grown == String(L"abcd"));
  EXPECT_TRUE(grown != ab);
  EXPECT_TRUE(ab.startsWith("a"));
  EXPECT_EQ(L"bc", wideOf(grown.substring(1, 3)));
  EXPECT_EQ(L"cd", wideOf(grown.substring(2)));
  EXPECT_TRUE(grown.substring(0, 2) == ab);
  EXPECT_EQ(L"ab", wideOf(String(L"  ab ").trimmed(L' ')));
  EXPECT_EQ(L"abc", wideOf(toWCharString(String(L"ABC").toLowerCase())));
  String sliced = grown.substring(1, 3);
  EXPECT_FALSE(sliced->isTerminated());
  EXPECT_TRUE(sliced.toTerminated()->isTerminated());
}

// A set given with -1 is counted by the first operation that reads it; later operations
// read the stored count.
TEST(StringTest, CountedArgumentsAreCountedOnce) {
  String s(L"abcab");
  ovra::TCountedArray<char> set("ba");
  EXPECT_EQ(4, s->countAnyOf(set));
  EXPECT_EQ(2, set.count);
  set.count = 1;
  EXPECT_EQ(2, s->countAnyOf(set));
  const wchar_t* texts[] = {L"ab", nullptr};
  ovra::TCountedArray<const wchar_t*> list(texts);
  EXPECT_EQ(2, s->countAnyOf(list));
  EXPECT_EQ(1, list.count);
}

}  // namespace
