#include <gtest/gtest.h>

#include "core/object/CObject.h"
#include "tests/support/TextHelpers.h"
#include "text/String.h"

namespace {

using namespace testsupport;

int sign(int v) {
  return (v > 0) - (v < 0);
}

struct CompareCase {
  std::u32string self;
  std::u32string text;
  int start;
  int maxChars;
  int compare;
  int compareIgnoreCase;
};

// compare and compareIgnoreCase for every encoding of this string and every kind of
// argument: the results are code-point based.
TEST(CStringCompareTest, CompareByCodePoints) {
  const CompareCase cases[] = {
      {U"abc", U"ab", 0, -1, 1, 1},
      {U"ab", U"abc", 0, -1, -1, -1},
      {U"abc", U"abc", 0, -1, 0, 0},
      {U"abc", U"abx", 0, 2, 0, 0},
      {U"abc", U"xyz", 0, 0, 0, 0},
      {U"abc", U"bc", 1, -1, 0, 0},
      {U"abc", U"c", 2, 1, 0, 0},
      {U"abc", U"", -1, -1, 0, 0},
      {U"abc", U"a", -1, -1, -1, -1},
      {U"", U"", 0, -1, 0, 0},
      {U"", U"a", 0, -1, -1, -1},
      {U"ABC", U"abc", 0, -1, -1, 0},
      // Case-insensitive order is the order of the lower-case images.
      {U"B", U"a", 0, -1, -1, 1},
      // Code points compare unsigned, and as code points, not as UTF-16 units.
      {U"a\u00e9", U"az", 0, -1, 1, 1},
      {U"\U00010400", U"\uFFFD", 0, -1, 1, 1},
      {U"\U00010400x", U"\U00010428X", 0, -1, -1, 0},
      // No multi-character folding.
      {U"stra\u00dfe", U"STRASSE", 0, -1, 1, 1},
  };
  for (const Encoding& e : allEncodings()) {
    for (const CompareCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.text, [&](const char* kind, const auto& text) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " vs " + kind + " " + show(c.text));
        EXPECT_EQ(c.compare, s->compare(text, c.start, c.maxChars));
        EXPECT_EQ(c.compareIgnoreCase, s->compareIgnoreCase(text, c.start, c.maxChars));
        EXPECT_EQ(c.compare, s->compare(text, s->positionAt(c.start), c.maxChars));
        EXPECT_EQ(c.compare == 0, s->equals(text, c.start, c.maxChars));
        EXPECT_EQ(c.compareIgnoreCase == 0, s->equalsIgnoreCase(text, c.start, c.maxChars));
      });
    }
  }
}

TEST(CStringCompareTest, EqualsRejectsLongerTexts) {
  for (const Encoding& e : allEncodings()) {
    SCOPED_TRACE(e.name);
    P<IString> s = make(e.id, U"abcd");
    EXPECT_FALSE(s->equals("cde", 2, -1));
    EXPECT_FALSE(s->equals(L"cde", 2, -1));
    EXPECT_TRUE(s->equals("cde", 2, 2));
    EXPECT_TRUE(s->equals(L"cd", 2, -1));
    EXPECT_FALSE(s->equals(L"abc", 0, -1));
    EXPECT_TRUE(s->equalsIgnoreCase("ABCD", 0, -1));
  }
}

struct AffixCase {
  std::u32string self;
  std::u32string text;
  int start;
  bool startsWith;
  bool startsWithIgnoreCase;
};

TEST(CStringCompareTest, StartsWith) {
  const AffixCase cases[] = {
      {U"abcd", U"ab", 0, true, true},
      {U"abcd", U"ab", 1, false, false},
      {U"abcd", U"bc", 1, true, true},
      {U"abcd", U"", 0, true, true},
      {U"abcd", U"", -1, true, true},
      {U"abcd", U"abcde", 0, false, false},
      {U"abcd", U"d", -1, false, false},
      {U"ABcd", U"ab", 0, false, true},
      {U"\U00010400z", U"\U00010428", 0, false, true},
  };
  for (const Encoding& e : allEncodings()) {
    for (const AffixCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.text, [&](const char* kind, const auto& text) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.text));
        EXPECT_EQ(c.startsWith, s->startsWith(text, c.start));
        EXPECT_EQ(c.startsWithIgnoreCase, s->startsWithIgnoreCase(text, c.start));
      });
    }
  }
}

TEST(CStringCompareTest, EndsWith) {
  struct Case {
    std::u32string self;
    std::u32string text;
    bool endsWith;
    bool endsWithIgnoreCase;
  };
  const Case cases[] = {
      {U"abc", U"bc", true, true},
      {U"abc", U"abcd", false, false},
      {U"abc", U"", true, true},
      {U"abc", U"abc", true, true},
      {U"abc", U"BC", false, true},
      {U"", U"", true, true},
      {U"", U"a", false, false},
      {U"x\U00010400", U"\U00010400", true, true},
      {U"x\U00010400", U"X\U00010428", false, true},
  };
  for (const Encoding& e : allEncodings()) {
    for (const Case& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.text, [&](const char* kind, const auto& text) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.text));
        EXPECT_EQ(c.endsWith, s->endsWith(text));
        EXPECT_EQ(c.endsWithIgnoreCase, s->endsWithIgnoreCase(text));
      });
    }
  }
}

// The C locale collates by code unit, so only signs are stable.
TEST(CStringCompareTest, CollateSigns) {
  P<IString> abc = make(ovra::kUTF8EncodingId, U"abc");
  P<IString> abd = make(ovra::kLatin1EncodingId, U"abd");
  EXPECT_LT(sign(abc->compareCollate(*abd)), 0);
  EXPECT_GT(sign(abd->compareCollate(*abc)), 0);
  EXPECT_EQ(0, abc->compareCollate(L"abc"));
  EXPECT_LT(sign(abc->compareCollate(L"abd")), 0);
  EXPECT_EQ(0, abc->compareCollate("abc"));

  P<IString> upper = make(ovra::kUTF16EncodingId, U"ABC");
  EXPECT_NE(0, upper->compareCollate(*abc));
  EXPECT_EQ(0, upper->compareCollateIgnoreCase(*abc));
  EXPECT_EQ(0, upper->compareCollateIgnoreCase(L"abc"));
  EXPECT_EQ(0, upper->compareCollateIgnoreCase("aBc"));
  EXPECT_GT(sign(upper->compareCollateIgnoreCase("abb")), 0);
}

// The collating comparisons read a const char* as code-page text, which under the C
// runtime's "C" locale maps each byte to the code point of the same value.
TEST(CStringCompareTest, CollateReadsCodePageText) {
  P<IString> e = make(ovra::kUTF16EncodingId, U"caf\u00e9");
  EXPECT_EQ(0, e->compareCollate("caf\xe9"));
  P<IString> upper = make(ovra::kUTF8EncodingId, U"CAF\u00c9");
  EXPECT_EQ(0, upper->compareCollateIgnoreCase("caf\xe9"));
}

class CNotAString : public ovra::CObject {};

TEST(CStringCompareTest, CompareTo) {
  P<IString> ab = make(ovra::kUTF8EncodingId, U"ab");
  P<IString> abc = make(ovra::kUTF32EncodingId, U"abc");
  P<IString> ab16 = make(ovra::kUTF16EncodingId, U"ab");
  EXPECT_EQ(-1, ab->compareTo(abc.get()));
  EXPECT_EQ(1, abc->compareTo(ab.get()));
  EXPECT_EQ(0, ab->compareTo(ab16.get()));

  P<CNotAString> other = P<CNotAString>::adopt(new CNotAString());
  EXPECT_NE(0, ab->compareTo(other.get()));
  EXPECT_NE(0, abc->compareTo(other.get()));
}

}  // namespace
