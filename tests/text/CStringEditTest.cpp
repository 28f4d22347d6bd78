#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/TextHelpers.h"
#include "text/String.h"

namespace {

using namespace testsupport;
using ovra::String;
using ovra::TCountedArray;

// A result in the expected encoding holding the expected code points, terminated when
// it is a new string of its own.
void expectText(unsigned int encoding, const std::u32string& text, const P<IString>& s) {
  ASSERT_TRUE(s);
  EXPECT_EQ(show(text), show(codePoints(*s)));
  EXPECT_EQ(static_cast<int>(text.size()), s->length());
  EXPECT_EQ(encoding, s->getEncodingId());
}

void expectNewString(unsigned int encoding, const std::u32string& text, const P<IString>& s) {
  expectText(encoding, text, s);
  ASSERT_TRUE(s->isTerminated());
  // The terminator follows the text; the widest encoding's is four zero bytes.
  const unsigned char* end = static_cast<const unsigned char*>(s->data()) + s->byteLength();
  const int terminatorLength = encoding == ovra::kUTF32EncodingId   ? 4
                               : encoding == ovra::kUTF16EncodingId ? 2
                                                                    : 1;
  for (int i = 0; i < terminatorLength; ++i) EXPECT_EQ(0, end[i]);
}

TEST(CStringEditTest, SubstringIsASliceThatKeepsItsOwnerAlive) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> s = make(e.id, U"abcd\u00e9");
    P<IString> whole = s->substring(0, -1);
    EXPECT_NE(s.get(), whole.get());
    EXPECT_FALSE(whole->isTerminated());
    EXPECT_EQ(s->data(), whole->data());
    expectText(e.id, U"abcd\u00e9", whole);

    P<IString> middle = s->substring(s->positionAt(1), s->positionAt(3));
    EXPECT_EQ(s->byteLength(), whole->byteLength());
    P<IString> inner = middle->substring(1, -1);
    s = nullptr;
    whole = nullptr;
    expectText(e.id, U"bc", middle);
    expectText(e.id, U"c", inner);
    P<IString> tail = middle->substring(middle->positionAt(2), Position::end());
    EXPECT_EQ(0, tail->length());
    // The end marker as the start is the end too: the empty slice there.
    P<IString> atEnd = middle->substring(-1, -1);
    EXPECT_EQ(0, atEnd->length());
    EXPECT_EQ(0, atEnd->byteLength());
    EXPECT_EQ(static_cast<const char*>(middle->data()) + middle->byteLength(), atEnd->data());
  }
}

// Positions outside the text are brought into it, reversed ones give an empty slice: a
// slice never views bytes outside its string.
TEST(CStringEditTest, SubstringOutsideTheText) {
  const struct {
    int from;
    int to;
    std::u32string result;
  } cases[] = {{0, 5, U"abcd"}, {2, 9, U"cd"}, {-2, 2, U"ab"}, {3, 1, U""}};
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U"abcd");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e.name) + " " + std::to_string(c.from) + " " + std::to_string(c.to));
      expectText(e.id, c.result, s->substring(c.from, c.to));
    }
  }
}

struct ReplaceCase {
  std::u32string self;
  int from;
  int count;
  std::u32string text;
  std::u32string result;
};

// append, prepend and replace build new strings in this string's encoding.
TEST(CStringEditTest, ReplaceAppendPrepend) {
  const ReplaceCase cases[] = {
      {U"abcd", 1, 2, U"X", U"aXd"},
      {U"abcd", 1, 0, U"X", U"aXbcd"},
      {U"abcd", 1, -1, U"X", U"aX"},
      {U"abcd", 0, 4, U"", U""},
      {U"abcd", -1, 0, U"yz", U"abcdyz"},
      {U"abcd", 4, 0, U"\u00e9", U"abcd\u00e9"},
      {U"", 0, -1, U"ab", U"ab"},
      {U"\u00e9\u00e9", 1, 1, U"\u00ff", U"\u00e9\u00ff"},
      {U"a\U00010400b", 1, 1, U"\U00010428\U00010428", U"a\U00010428\U00010428b"},
      // Outside the text: a count past the end removes the rest, a start past it appends.
      {U"abcd", 1, 100, U"X", U"aX"},
      {U"abcd", 6, 0, U"X", U"abcdX"},
  };
  for (const Encoding& e : allEncodings()) {
    for (const ReplaceCase& c : cases) {
      if (!holds(e.id, c.self) || !holds(e.id, c.text)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.text, [&](const char* kind, const auto& text) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.text));
        expectNewString(e.id, c.result, s->replace(c.from, c.count, text));
        expectNewString(e.id, c.result, s->replace(s->positionAt(c.from), c.count, text));
        expectNewString(e.id, c.self + c.text, s->append(text));
        expectNewString(e.id, c.text + c.self, s->prepend(text));
      });
    }
  }
}

TEST(CStringEditTest, AppendOfNothingIsStillANewString) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> s = make(e.id, U"cd");
    P<IString> same = s->append("");
    EXPECT_NE(s.get(), same.get());
    expectNewString(e.id, U"cd", same);
    expectNewString(e.id, U"abcd", s->prepend(L"ab"));
  }
}

// A character the encoding cannot hold sends the edit to UTF-8; Latin-1 holds every
// character, the ones above U+00FF as "?".
TEST(CStringEditTest, EditsAcrossEncodings) {
  P<IString> cp = make(ovra::kCPEncodingId, U"\u00e9");
  P<IString> omega = cp->append(L"\u03a9");
  expectNewString(ovra::kUTF8EncodingId, U"\u00e9\u03a9", omega);
  EXPECT_EQ(4, omega->byteLength());
  expectNewString(ovra::kUTF8EncodingId, U"x\u00e9\U00010400",
                  make(ovra::kCPEncodingId, U"x\u00e9")->append(L"\U00010400"));
  expectNewString(
      ovra::kUTF8EncodingId, U"\u03a9b",
      make(ovra::kCPEncodingId, U"ab")->replace(0, 1, *make(ovra::kUTF32EncodingId, U"\u03a9")));

  P<IString> latin1 = make(ovra::kLatin1EncodingId, U"ab");
  P<IString> euro = latin1->append(L"\u20ac");
  expectNewString(ovra::kLatin1EncodingId, U"ab?", euro);
  EXPECT_EQ('?', static_cast<const char*>(euro->data())[2]);

  // A Latin-1 const char* is read as Latin-1 whatever the target encoding.
  expectNewString(ovra::kUTF16EncodingId, U"a\u00e9",
                  make(ovra::kUTF16EncodingId, U"a")->append("\xe9"));
  expectNewString(ovra::kUTF8EncodingId, U"\u00e9a",
                  make(ovra::kUTF8EncodingId, U"a")->prepend("\xe9"));
}

struct TrimCase {
  std::u32string self;
  char32_t c;
  std::u32string both;
  std::u32string left;
  std::u32string right;
  std::u32string bothIgnoreCase;
};

TEST(CStringEditTest, TrimByCharacter) {
  const TrimCase cases[] = {
      {U"  ab ", U' ', U"ab", U"ab ", U"  ab", U"ab"},
      {U"ab", U'x', U"ab", U"ab", U"ab", U"ab"},
      {U"   ", U' ', U"", U"", U"", U""},
      {U"", U' ', U"", U"", U"", U""},
      {U"AbA", U'a', U"AbA", U"AbA", U"AbA", U"b"},
      {U"\U00010400x\U00010428", U'\U00010400', U"x\U00010428", U"x\U00010428",
       U"\U00010400x\U00010428", U"x"},
  };
  for (const Encoding& e : allEncodings()) {
    for (const TrimCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      SCOPED_TRACE(std::string(e.name) + " " + show(c.self));
      P<IString> s = make(e.id, c.self);
      expectText(e.id, c.both, s->trim(c.c));
      expectText(e.id, c.left, s->trimLeft(c.c));
      expectText(e.id, c.right, s->trimRight(c.c));
      expectText(e.id, c.bothIgnoreCase, s->trimIgnoreCase(c.c));
      P<IString> left = s->trimLeftIgnoreCase(c.c);
      P<IString> right = s->trimRightIgnoreCase(c.c);
      if (!left->isEmpty()) {
        EXPECT_EQ(static_cast<const char*>(s->data()) + s->byteLength(),
                  static_cast<const char*>(left->data()) + left->byteLength())
            << "a slice up to the end";
      }
      if (!right->isEmpty()) {
        EXPECT_EQ(s->data(), right->data()) << "a slice from the start";
      }
    }
  }
}

TEST(CStringEditTest, TrimBySet) {
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U" \t-ab- \t");
    P<IString> abA = make(e.id, U"AbA");
    const char* set = " \t-";
    const wchar_t* wideSet = L" \t-";
    const unsigned int points[] = {' ', '\t', '-'};
    const unsigned int a = 'a';
    auto check = [&](const char* kind, const auto& members, const auto& oneA) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      expectText(e.id, U"ab", s->trimAnyOf(members));
      expectText(e.id, U"ab- \t", s->trimLeftAnyOf(members));
      expectText(e.id, U" \t-ab", s->trimRightAnyOf(members));
      expectText(e.id, U"b", abA->trimAnyOfIgnoreCase(oneA));
      expectText(e.id, U"bA", abA->trimLeftAnyOfIgnoreCase(oneA));
      expectText(e.id, U"Ab", abA->trimRightAnyOfIgnoreCase(oneA));
      expectText(e.id, U"AbA", abA->trimAnyOf(oneA));
    };
    check("char set", TCountedArray<char>(set), TCountedArray<char>("a"));
    check("wchar_t set", TCountedArray<wchar_t>(wideSet), TCountedArray<wchar_t>(L"a", 1));
    check("unsigned int set", TCountedArray<unsigned int>(points, 3),
          TCountedArray<unsigned int>(&a, 1));
  }
}

// A trim that leaves nothing gives an empty string in this string's encoding, so text
// appended to it is held as the untrimmed string would hold it.
TEST(CStringEditTest, EmptyTrimKeepsTheEncoding) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> spaces = make(e.id, U"   ");
    for (const P<IString>& empty : {spaces->trim(' '), spaces->trimLeft(' '),
                                    spaces->trimRightAnyOf(TCountedArray<char>(" "))}) {
      EXPECT_EQ(0, empty->length());
      EXPECT_EQ(0, empty->byteLength());
      EXPECT_EQ(e.id, empty->getEncodingId());
      P<IString> omega = empty->append(L"\u03a9");
      if (e.id == ovra::kLatin1EncodingId) {
        expectNewString(ovra::kLatin1EncodingId, U"?", omega);
      } else if (e.id == ovra::kCPEncodingId) {
        expectNewString(ovra::kUTF8EncodingId, U"\u03a9", omega);
      } else {
        expectNewString(e.id, U"\u03a9", omega);
      }
    }
  }
}

struct ReplaceAllCase {
  std::u32string self;
  std::u32string what;
  std::u32string with;
  std::u32string result;
  std::u32string resultIgnoreCase;
};

TEST(CStringEditTest, ReplaceAll) {
  const ReplaceAllCase cases[] = {
      {U"aaaaa", U"aa", U"b", U"bba", U"bba"},
      {U"AbA", U"a", U"x", U"AbA", U"xbx"},
      {U"abcabc", U"bc", U"", U"aa", U"aa"},
      {U"abc", U"abc", U"\u00e9\u00e9", U"\u00e9\u00e9", U"\u00e9\u00e9"},
      {U"a\U00010400a", U"\U00010428", U"-", U"a\U00010400a", U"a-a"},
      {U"x.y.z", U".", U"\U00010400", U"x\U00010400y\U00010400z", U"x\U00010400y\U00010400z"},
  };
  for (const Encoding& e : allEncodings()) {
    for (const ReplaceAllCase& c : cases) {
      if (!holds(e.id, c.self) || !holds(e.id, c.with)) continue;
      P<IString> s = make(e.id, c.self);
      SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + show(c.what) + " -> " +
                   show(c.with));
      auto expectResult = [&](const std::u32string& result, const P<IString>& r) {
        if (result == c.self) {
          EXPECT_EQ(s.get(), r.get()) << "no match: the string itself";
        } else {
          expectNewString(e.id, result, r);
        }
      };
      std::wstring what16 = utf16(c.what), with16 = utf16(c.with);
      expectResult(c.result, s->replaceAll(what16.c_str(), with16.c_str()));
      expectResult(c.resultIgnoreCase, s->replaceAllIgnoreCase(what16.c_str(), with16.c_str()));
      expectResult(c.result, s->replaceAll(*make(ovra::kUTF8EncodingId, c.what),
                                           *make(ovra::kUTF32EncodingId, c.with)));
      if (isLatin1(c.what) && isLatin1(c.with)) {
        expectResult(c.result, s->replaceAll(latin1(c.what).c_str(), latin1(c.with).c_str()));
      }
      if (c.what.size() == 1 && c.with.size() == 1) {
        expectResult(c.result, s->replaceAll(static_cast<unsigned int>(c.what[0]),
                                             static_cast<unsigned int>(c.with[0])));
        expectResult(c.resultIgnoreCase,
                     s->replaceAllIgnoreCase(static_cast<unsigned int>(c.what[0]),
                                             static_cast<unsigned int>(c.with[0])));
      }
    }
  }
}

TEST(CStringEditTest, ReplaceAllWithAnEmptyNeedleChangesNothing) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> s = make(e.id, U"abc");
    EXPECT_EQ(s.get(), s->replaceAll(L"", L"x").get());
    EXPECT_EQ(s.get(), s->replaceAll("", "x").get());
    EXPECT_EQ(s.get(), s->replaceAllIgnoreCase(*make(e.id, U""), *make(e.id, U"x")).get());
  }
}

TEST(CStringEditTest, ReplaceAllFallsBackToUTF8) {
  P<IString> cp = make(ovra::kCPEncodingId, U"a\u00e9a");
  expectNewString(ovra::kUTF8EncodingId, U"\u03a9\u00e9\u03a9", cp->replaceAll(L"a", L"\u03a9"));
  expectNewString(ovra::kUTF8EncodingId, U"\u03a9\u00e9\u03a9", cp->replaceAll('a', 0x3A9u));
  expectNewString(ovra::kUTF8EncodingId, U"a\U00010400a",
                  cp->replaceChars(TCountedArray<wchar_t>(L"\u00e9"), 0x10400u));
  expectNewString(ovra::kLatin1EncodingId, U"?\u00e9?",
                  make(ovra::kLatin1EncodingId, U"a\u00e9a")->replaceAll(L"a", L"\u03a9"));
}

// No encoding but UTF-32 holds a value above U+10FFFF, UTF-8 included: the edit is
// made in UTF-8 without it rather than falling back for ever.
TEST(CStringEditTest, InsertedValuesBeyondUnicodeAreLeftOut) {
  const unsigned int beyond = 0x110000;
  const std::u32string withBeyond = {U'x', static_cast<char32_t>(beyond), U'y'};
  P<IString> utf32 = make(ovra::kUTF32EncodingId, withBeyond);
  for (unsigned int id : {ovra::kUTF8EncodingId, ovra::kUTF16EncodingId, ovra::kCPEncodingId}) {
    SCOPED_TRACE(id);
    P<IString> s = make(id, U"abc");
    expectNewString(ovra::kUTF8EncodingId, U"ac", s->replaceAll('b', beyond));
    expectNewString(ovra::kUTF8EncodingId, U"ac",
                    s->replaceChars(TCountedArray<char>("b"), beyond));
    expectNewString(ovra::kUTF8EncodingId, U"axyc",
                    s->replaceChars(TCountedArray<char>("b"), *utf32));
    expectNewString(ovra::kUTF8EncodingId, U"abcxy", s->append(*utf32));
    expectNewString(ovra::kUTF8EncodingId, U"axyc", s->replace(1, 1, *utf32));
  }
  expectNewString(ovra::kUTF32EncodingId, U"a" + withBeyond.substr(1, 1) + U"c",
                  make(ovra::kUTF32EncodingId, U"abc")->replaceAll('b', beyond));
}

TEST(CStringEditTest, ReplaceCharsWithSets) {
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U"abcAB");
    P<IString> x = make(ovra::kUTF16EncodingId, U"x");
    P<IString> none = make(ovra::kUTF8EncodingId, U"");
    const unsigned int ab[] = {'a', 'b'};
    auto check = [&](const char* kind, const auto& set) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      expectNewString(e.id, U"xxcAB", s->replaceChars(set, 'x'));
      expectNewString(e.id, U"xxcAB", s->replaceChars(set, *x));
      expectNewString(e.id, U"xxcxx", s->replaceCharsIgnoreCase(set, 'x'));
      expectNewString(e.id, U"c", s->replaceCharsIgnoreCase(set, *none));
    };
    check("char set", TCountedArray<char>("ab"));
    check("wchar_t set", TCountedArray<wchar_t>(L"ab"));
    check("unsigned int set", TCountedArray<unsigned int>(ab, 2));
    P<IString> xyz = make(e.id, U"xyz");
    EXPECT_EQ(xyz.get(), xyz->replaceChars(TCountedArray<char>("ab"), 'q').get());
  }
}

TEST(CStringEditTest, ReplaceCharsWithLists) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> s = make(e.id, U"abbAB");
    const wchar_t* wide[] = {L"ab", L"b", nullptr};
    const char* narrow[] = {"ab", "b"};
    String strings[] = {String(make(ovra::kUTF32EncodingId, U"ab")), String(L"b")};
    expectNewString(e.id, U"YYAB", s->replaceChars(TCountedArray<const wchar_t*>(wide), L"Y"));
    expectNewString(e.id, U"YYAB", s->replaceChars(TCountedArray<const char*>(narrow, 2), "Y"));
    expectNewString(e.id, U"YYAB",
                    s->replaceChars(TCountedArray<String>(strings, 2), *make(e.id, U"Y")));
    expectNewString(e.id, U"YYY",
                    s->replaceCharsIgnoreCase(TCountedArray<const char*>(narrow, 2), "Y"));
    // An empty member never matches; the others still do.
    const char* withEmpty[] = {"", "b"};
    expectNewString(e.id, U"a--AB", s->replaceChars(TCountedArray<const char*>(withEmpty, 2), "-"));
    const char* onlyEmpty[] = {""};
    EXPECT_EQ(s.get(), s->replaceChars(TCountedArray<const char*>(onlyEmpty, 1), "-").get());
  }
}

struct CaseCase {
  std::u32string text;
  std::u32string lower;
  std::u32string upper;
};

TEST(CStringEditTest, CaseConversion) {
  const CaseCase cases[] = {
      {U"ABC", U"abc", U"ABC"},
      {U"abc", U"abc", U"ABC"},
      {U"Stra\u00dfe \u00c0", U"stra\u00dfe \u00e0", U"STRA\u00dfE \u00c0"},
      {U"\u0130\u0131\u01c5\u017f", U"i\u0131\u01c6\u017f", U"\u0130I\u01c4S"},
      {U"\u2126\u212a\u2160\uff21", U"\u03c9k\u2170\uff41", U"\u2126\u212a\u2160\uff21"},
      {U"\u03c2\uff41", U"\u03c2\uff41", U"\u03a3\uff21"},
      {U"\U00010400\U00010428", U"\U00010428\U00010428", U"\U00010400\U00010400"},
      // Mappings that Unicode added after 4.0 are not applied.
      {U"\u1e9e\u10a0\u0180", U"\u1e9e\u10a0\u0180", U"\u1e9e\u10a0\u0180"},
  };
  for (const Encoding& e : unicodeEncodings()) {
    for (const CaseCase& c : cases) {
      SCOPED_TRACE(std::string(e.name) + " " + show(c.text));
      P<IString> s = make(e.id, c.text);
      P<IString> lower = s->toLowerCase();
      P<IString> upper = s->toUpperCase();
      if (c.lower == c.text) {
        EXPECT_EQ(s.get(), lower.get());
      } else {
        expectNewString(e.id, c.lower, lower);
      }
      if (c.upper == c.text) {
        EXPECT_EQ(s.get(), upper.get());
      } else {
        expectNewString(e.id, c.upper, upper);
      }
    }
  }
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> empty = make(e.id, U"");
    EXPECT_EQ(empty.get(), empty->toUpperCase().get());
    P<IString> abc = make(e.id, U"ABC");
    EXPECT_EQ(abc.get(), abc->toUpperCase().get());
    expectNewString(e.id, U"abc", abc->toLowerCase());
    expectNewString(e.id, U"\u00e0\u00ff", make(e.id, U"\u00c0\u00ff")->toLowerCase());
  }
}

// Upper-casing Latin-1 text whose upper case lies outside Latin-1 keeps the character:
// the result is built in UTF-8.
TEST(CStringEditTest, UpperCaseBeyondLatin1) {
  for (unsigned int id : {ovra::kLatin1EncodingId, ovra::kCPEncodingId}) {
    SCOPED_TRACE(id == ovra::kLatin1EncodingId ? "Latin-1" : "code page");
    P<IString> s = make(id, U"a\u00ff\u00b5");
    expectNewString(ovra::kUTF8EncodingId, U"A\u0178\u039c", s->toUpperCase());
    expectNewString(id, U"A\u00c9", make(id, U"a\u00e9")->toUpperCase());
  }
}

}  // namespace
