/*
 * Checks the find, token and count methods of strings in several encodings, against results
 * written as character indexes. at() turns an index into the Position that the string under test
 * would report, so one table serves encodings whose byte offsets differ; cases whose text holds()
 * denies for an encoding are skipped. The forEach helpers pass the same needle, list or set to a
 * check in several argument types, which must all agree. tokens() carries one Position from call
 * to call until a null token ends the sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TextHelpers.h"
#include "text/String.h"

namespace {

using namespace testsupport;
using ovra::String;
using ovra::TCountedArray;

// The expected position of character `index` of `s`; -1 is the end marker.
Position at(const P<IString>& s, int index) {
  // Only -1 becomes the end marker. Other values, such as the limit -2 in the findLast table, go
  // through positionAt().
  return index == -1 ? Position::end() : s->positionAt(index);
}

// Shared by the find and findLast tables. The two result columns are character indexes, with -1
// for no match.
struct FindCase {
  std::u32string self;
  std::u32string needle;
  // In the findLast table this is the limit, the highest index at which a match may begin, and -1
  // there means no limit.
  int start;
  int find;
  int findIgnoreCase;
};

// An empty needle matches at the start position itself, while a start of -1 finds nothing, not
// even the empty needle. Indexes count characters: in x U+10400 y U+10428 the last one has index
// 3, although UTF-16 stores each of the two large characters in two units. Those two are a case
// pair, so ignoring case finds index 1 first.
TEST(CStringSearchTest, Find) {
  const FindCase cases[] = {
      {U"abcd", U"cd", 0, 2, 2},
      {U"abcd", U"", 2, 2, 2},
      {U"abcd", U"", -1, -1, -1},
      {U"", U"", 0, 0, 0},
      {U"abcd", U"x", 0, -1, -1},
      {U"abcd", U"abcde", 0, -1, -1},
      {U"abcd", U"d", 3, 3, 3},
      {U"abcd", U"a", 1, -1, -1},
      {U"abc", U"c", -1, -1, -1},
      {U"aab", U"ab", 0, 1, 1},
      {U"abcabc", U"bc", 2, 4, 4},
      {U"abcdx", U"cdy", 0, -1, -1},
      {U"abAB", U"AB", 0, 2, 0},
      {U"caf\u00e9 CAF\u00c9", U"\u00c9", 0, 8, 3},
      {U"x\U00010400y\U00010428", U"\U00010428", 0, 3, 1},
      {U"x\U00010400y\U00010428", U"\U00010400y", 0, 1, 1},
  };
  for (const Encoding& e : allEncodings()) {
    for (const FindCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      // The generic lambda is run for the needle in each text type, so the same expectations cover
      // the overloads for all of them.
      forEachTextKind(c.needle, [&](const char* kind, const auto& needle) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.needle) +
                     " from " + std::to_string(c.start));
        EXPECT_EQ(at(s, c.find), s->find(needle, c.start));
        // The integer and the Position form of the start must give the same result, also for -1.
        EXPECT_EQ(at(s, c.find), s->find(needle, s->positionAt(c.start)));
        EXPECT_EQ(at(s, c.findIgnoreCase), s->findIgnoreCase(needle, c.start));
      });
      // A needle of one code point can also be passed as a character, which goes to separate
      // overloads that must agree with the text forms.
      if (c.needle.size() == 1) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " character " + show(c.needle));
        const unsigned int ch = c.needle[0];
        EXPECT_EQ(at(s, c.find), s->find(ch, c.start));
        EXPECT_EQ(at(s, c.findIgnoreCase), s->findIgnoreCase(ch, s->positionAt(c.start)));
      }
    }
  }
}

// A position that a search returned continues the search at its own byte offset.
TEST(CStringSearchTest, FindContinuesFromAFoundPosition) {
  for (const Encoding& e : unicodeEncodings()) {
    SCOPED_TRACE(e.name);
    // Characters of more than one byte stand between the dashes, so in UTF-8 and UTF-16 the byte
    // offsets run ahead of the indexes 1, 3 and 5.
    P<IString> s = make(e.id, U"\U00010400-\u00e9-\U00010400-");
    Position p = s->find(L"-", 0);
    std::vector<int> found;
    while (!p.isEnd()) {
      found.push_back(p.charIndex);
      // The Position a search returns must equal one computed afresh from its index, otherwise the
      // next search would start at a wrong place.
      EXPECT_EQ(s->positionAt(p.charIndex), p);
      // Stepping one character past the match is what ends the loop; searching again from p itself
      // would return the same dash.
      p = s->find(static_cast<unsigned int>('-'), s->advance(p, 1));
    }
    EXPECT_EQ((std::vector<int>{1, 3, 5}), found);
  }
}

// The limit applies to where a match begins, not where it ends: "ana" in "banana" with limit 2 is
// found at 1 although it reaches to index 3, and the match at 3 is ruled out. Without a limit an
// empty needle is found at the length, 6; with limit 2 it is found at 2.
TEST(CStringSearchTest, FindLast) {
  const FindCase cases[] = {
      // {self, needle, limit, findLast, findLastIgnoreCase}
      {U"banana", U"a", -1, 5, 5},
      {U"banana", U"a", 4, 3, 3},
      {U"banana", U"a", 5, 5, 5},
      {U"banana", U"a", 6, 5, 5},
      {U"banana", U"a", -2, -1, -1},
      {U"banana", U"", -1, 6, 6},
      {U"banana", U"", 2, 2, 2},
      {U"banana", U"ana", -1, 3, 3},
      {U"banana", U"ana", 2, 1, 1},
      {U"banana", U"ana", 0, -1, -1},
      {U"banana", U"b", 0, 0, 0},
      {U"banana", U"n", 1, -1, -1},
      {U"banana", U"bananas", -1, -1, -1},
      {U"bAnana", U"A", -1, 1, 5},
      {U"", U"a", -1, -1, -1},
      {U"", U"", -1, 0, 0},
      {U"\U00010400x\U00010428", U"\U00010400", -1, 0, 2},
  };
  for (const Encoding& e : allEncodings()) {
    for (const FindCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.needle, [&](const char* kind, const auto& needle) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.needle) +
                     " limit " + std::to_string(c.start));
        EXPECT_EQ(at(s, c.find), s->findLast(needle, c.start));
        EXPECT_EQ(at(s, c.findIgnoreCase), s->findLastIgnoreCase(needle, c.start));
      });
      if (c.needle.size() == 1) {
        // The character forms walk backwards (forwards for the code page) with the
        // same results.
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " character " + show(c.needle) +
                     " limit " + std::to_string(c.start));
        const unsigned int ch = c.needle[0];
        EXPECT_EQ(at(s, c.find), s->findLast(ch, c.start));
        // With -1, at() yields the end marker, which as a limit means the whole string. As a start
        // for find the same marker finds nothing.
        EXPECT_EQ(at(s, c.find), s->findLast(ch, at(s, c.start)));
        EXPECT_EQ(at(s, c.findIgnoreCase), s->findLastIgnoreCase(ch, c.start));
      }
    }
  }
}

// Lists in each of their three kinds, with their count given or left to be counted.
template <class F>
void forEachListKind(const std::vector<std::u32string>& members, F&& check) {
  // These vectors own the text that the pointer arrays refer to, and they live only until this
  // function returns. A check must not keep the list it is given.
  std::vector<std::wstring> wide;
  std::vector<std::string> narrow;
  std::vector<String> strings;
  bool allLatin1 = true;
  for (const std::u32string& m : members) {
    wide.push_back(utf16(m));
    // The conversion runs for members outside Latin-1 too, but its result is used only when all
    // members pass isLatin1().
    narrow.push_back(latin1(m));
    strings.push_back(String(make(ovra::kUTF8EncodingId, m)));
    allLatin1 = allLatin1 && isLatin1(m);
  }
  std::vector<const wchar_t*> widePointers;
  std::vector<const char*> narrowPointers;
  // Pointers are taken in a second loop, once the string vectors have stopped growing. A push_back
  // could move the strings and leave earlier c_str() pointers dangling.
  for (size_t i = 0; i < members.size(); ++i) {
    widePointers.push_back(wide[i].c_str());
    narrowPointers.push_back(narrow[i].c_str());
  }
  const int n = static_cast<int>(members.size());
  check("const wchar_t* list", TCountedArray<const wchar_t*>(widePointers.data(), n));
  if (allLatin1) check("const char* list", TCountedArray<const char*>(narrowPointers.data(), n));
  check("String list", TCountedArray<String>(strings.data(), n));
  // The null is added after the counted checks because it ends the list for the form without a
  // count. With no members the array then holds just the null.
  widePointers.push_back(nullptr);
  check("const wchar_t* list, count -1", TCountedArray<const wchar_t*>(widePointers.data()));
}

// Sets in each of their three kinds.
template <class F>
void forEachSetKind(const std::u32string& members, F&& check) {
  // One entry per UTF-16 unit, so a surrogate pair takes two entries here and one in points. The
  // member index reported for a match must be the same for both.
  std::wstring wide = utf16(members);
  std::vector<unsigned int> points(members.begin(), members.end());
  check("wchar_t set", TCountedArray<wchar_t>(wide.data(), static_cast<int>(wide.size())));
  if (isLatin1(members)) {
    std::string narrow = latin1(members);
    check("char set", TCountedArray<char>(narrow.data(), static_cast<int>(narrow.size())));
    // No size is passed, so the terminating zero of c_str() marks the end of the set.
    check("char set, count -1", TCountedArray<char>(narrow.c_str()));
  }
  // For an empty set data() may be null; the count of 0 says there is nothing to read.
  check("unsigned int set",
        TCountedArray<unsigned int>(points.data(), static_cast<int>(points.size())));
}

// The member fields give the position in the list of the text that matched, or -1 for no match.
// For findLastOf, start holds the limit.
struct MemberCase {
  std::u32string self;
  std::vector<std::u32string> members;
  int start;
  int index;
  int member;
  int indexIgnoreCase;
  int memberIgnoreCase;
};

// The earliest place in the string wins, whatever the list order: "ab" at 0 beats "bc" at 1
// although it is member 1. At the same place the earlier member wins, not the longer one. An empty
// member matches at the start position, so {"c", ""} from 1 in "abc" gives index 1 and member 1.
TEST(CStringSearchTest, FindFirstOfList) {
  const MemberCase cases[] = {
      {U"abc", {U"bc", U"ab"}, 0, 0, 1, 0, 1},    {U"abc", {U"ab", U"a"}, 0, 0, 0, 0, 0},
      {U"abc", {U"x", U"y"}, 0, -1, -1, -1, -1},  {U"abc", {}, 0, -1, -1, -1, -1},
      {U"abc", {U"c", U""}, 0, 0, 1, 0, 1},       {U"abc", {U"c", U""}, 1, 1, 1, 1, 1},
      {U"abcabc", {U"ca", U"bc"}, 2, 2, 0, 2, 0}, {U"abcabc", {U"bc"}, -1, -1, -1, -1, -1},
      {U"aBc", {U"bc", U"c"}, 0, 2, 1, 1, 0},
  };
  for (const Encoding& e : allEncodings()) {
    for (const MemberCase& c : cases) {
      P<IString> s = make(e.id, c.self);
      forEachListKind(c.members, [&](const char* kind, const auto& list) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " case " +
                     std::to_string(&c - cases));
        // 42 is neither a list index used here nor -1, so a search that fails to write the member
        // is noticed, also when nothing was found.
        int member = 42;
        EXPECT_EQ(at(s, c.index), s->findFirstOf(list, c.start, &member));
        EXPECT_EQ(c.member, member);
        EXPECT_EQ(at(s, c.indexIgnoreCase),
                  s->findFirstOfIgnoreCase(list, at(s, c.start), &member));
        EXPECT_EQ(c.memberIgnoreCase, member);
        // The member output is optional and null leaves it out.
        EXPECT_EQ(at(s, c.index), s->findFirstOf(list, c.start, nullptr));
      });
    }
  }
}

// The match that begins last wins: in "abcab", "ab" at 3 beats "cab" at 2 although both end at the
// same place. When two begin together, as "ab" and "a" at 2 in "abab", the earlier member is
// reported. An empty member matches at the length of the string.
TEST(CStringSearchTest, FindLastOfList) {
  const MemberCase cases[] = {
      // {self, members, limit, index, member, ...IgnoreCase}
      {U"abcab", {U"ab", U"b"}, -1, 4, 1, 4, 1}, {U"abcab", {U"ab", U"cab"}, -1, 3, 0, 3, 0},
      {U"abab", {U"ab", U"a"}, -1, 2, 0, 2, 0},  {U"abcab", {U"ab", U"b"}, 2, 1, 1, 1, 1},
      {U"abc", {U"x"}, -1, -1, -1, -1, -1},      {U"abc", {U"x", U""}, -1, 3, 1, 3, 1},
      {U"aBcb", {U"b"}, 2, -1, -1, 1, 0},
  };
  for (const Encoding& e : allEncodings()) {
    for (const MemberCase& c : cases) {
      P<IString> s = make(e.id, c.self);
      forEachListKind(c.members, [&](const char* kind, const auto& list) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " case " +
                     std::to_string(&c - cases));
        int member = 42;
        EXPECT_EQ(at(s, c.index), s->findLastOf(list, c.start, &member));
        EXPECT_EQ(c.member, member);
        EXPECT_EQ(at(s, c.indexIgnoreCase), s->findLastOfIgnoreCase(list, at(s, c.start), &member));
        EXPECT_EQ(c.memberIgnoreCase, member);
      });
    }
  }
}

// One row describes two searches: start, first and firstMember belong to the forward one, limit,
// last and lastMember to the backward one. The member fields are positions in the set, counted in
// characters.
struct SetCase {
  std::u32string self;
  std::u32string set;
  int start;
  int first;
  int firstMember;
  int limit;
  int last;
  int lastMember;
  bool ignoreCase;
};

// The order of the set affects only the member reported, not the place found: in "abcab" with the
// set "ba" the first hit is a at 0, member 1, and the last is b at 4, member 0.
TEST(CStringSearchTest, FindFirstOfAndLastOfSet) {
  const SetCase cases[] = {
      {U"abc", U"xc", 0, 2, 1, -1, 2, 1, false},
      {U"abcab", U"ba", 0, 0, 1, -1, 4, 0, false},
      {U"abcab", U"ba", 1, 1, 0, 2, 1, 0, false},
      {U"abcab", U"ba", -1, -1, -1, 0, 0, 1, false},
      {U"abc", U"", 0, -1, -1, -1, -1, -1, false},
      {U"", U"a", 0, -1, -1, -1, -1, -1, false},
      {U"aBcB", U"b", 0, 1, 0, -1, 3, 0, true},
      {U"aBcB", U"b", 2, 3, 0, 2, 1, 0, true},
      // A surrogate pair is one member: 'y' is member 1 of the UTF-16 set too.
      {U"x\U00010400y", U"\U00010400y", 0, 1, 0, -1, 2, 1, false},
      {U"x\U00010428y", U"\U00010400", 0, 1, 0, -1, 1, 0, true},
  };
  for (const Encoding& e : allEncodings()) {
    for (const SetCase& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachSetKind(c.set, [&](const char* kind, const auto& set) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.set));
        int member = 42;
        // The case-insensitive branch passes integers and the exact branch passes Positions, so
        // the table exercises both argument forms.
        if (c.ignoreCase) {
          EXPECT_EQ(at(s, c.first), s->findFirstOfIgnoreCase(set, c.start, &member));
          EXPECT_EQ(c.firstMember, member);
          EXPECT_EQ(at(s, c.last), s->findLastOfIgnoreCase(set, c.limit, &member));
          EXPECT_EQ(c.lastMember, member);
          // The rows marked ignoreCase have no exact match, which shows that the hits above depend
          // on case folding.
          EXPECT_EQ(Position::end(), s->findFirstOf(set, c.start, &member));
        } else {
          EXPECT_EQ(at(s, c.first), s->findFirstOf(set, at(s, c.start), &member));
          EXPECT_EQ(c.firstMember, member);
          EXPECT_EQ(at(s, c.last), s->findLastOf(set, at(s, c.limit), &member));
          EXPECT_EQ(c.lastMember, member);
        }
      });
    }
  }
}

// An array built without a count is measured by the first search that uses it, and the result
// stays in its count member. The terminator is not included.
TEST(CStringSearchTest, UncountedArraysGetTheirCountWrittenBack) {
  P<IString> s = make(ovra::kUTF8EncodingId, U"abc");
  TCountedArray<char> set("xc");
  EXPECT_EQ(s->positionAt(2), s->findFirstOf(set, 0, nullptr));
  EXPECT_EQ(2, set.count);
  // Only c of the set occurs in "abc", hence 1.
  EXPECT_EQ(1, s->countAnyOf(set)) << "the stored count is read again";

  const wchar_t* members[] = {L"bc", L"x", nullptr};
  TCountedArray<const wchar_t*> list(members);
  int member = -1;
  EXPECT_EQ(s->positionAt(1), s->findLastOf(list, -1, &member));
  EXPECT_EQ(0, member);
  EXPECT_EQ(2, list.count);

  // The two surrogates form U+10400, so b is member 1 although it is the third unit. The stored
  // count is still 3, because it tells how many entries the array has.
  const wchar_t pair[] = {0xD801, 0xDC00, L'b', 0};
  TCountedArray<wchar_t> units(pair);
  EXPECT_EQ(s->positionAt(1), s->findFirstOf(units, 0, &member));
  EXPECT_EQ(1, member);
  EXPECT_EQ(3, units.count) << "a UTF-16 set is counted in units";

  const unsigned int points[] = {'q', 'a', 0};
  TCountedArray<unsigned int> codePoints(points);
  // The search looks at b under the limit 1, finds it is not in the set, and goes back to a at 0.
  EXPECT_EQ(s->positionAt(0), s->findLastOf(codePoints, 1, &member));
  EXPECT_EQ(1, member);
  EXPECT_EQ(2, codePoints.count);
}

// The tokens up to the null reference; a few more than expected end a runaway loop.
template <class Next>
std::vector<std::u32string> tokens(Next&& next, std::vector<int>* members,
                                   Position* last = nullptr) {
  std::vector<std::u32string> out;
  // A default Position is the starting point of a token sequence; each call then moves it behind
  // the delimiter it found.
  Position pos;
  for (int i = 0; i < 20; ++i) {
    int member = 42;
    P<IString> token = next(pos, &member);
    // Only a null reference ends the sequence. An empty token is a real result and is collected.
    if (!token) {
      // Without a members vector the caller's lambda ignores the pointer, so member keeps 42 and
      // must not be checked.
      if (members) {
        EXPECT_EQ(-1, member);
      }
      break;
    }
    out.push_back(codePoints(*token));
    if (members) members->push_back(member);
    // Keeps the Position as it stood after the last real token, before the call that returned
    // null.
    if (last) *last = pos;
  }
  return out;
}

using Tokens = std::vector<std::u32string>;

// Each delimiter found separates two tokens, so n of them give n + 1 tokens: "a,b," ends with an
// empty token, and an empty string yields one empty token. Matches do not overlap the text already
// consumed, and the lone colon in "a::b:c::" stays part of "b:c".
TEST(CStringSearchTest, NextTokenWithCharacterAndText) {
  struct Case {
    std::u32string self;
    std::u32string delimiter;
    Tokens tokens;
    Tokens tokensIgnoreCase;
  };
  const Case cases[] = {
      {U"a,b,,c", U",", {U"a", U"b", U"", U"c"}, {U"a", U"b", U"", U"c"}},
      {U"a,b,", U",", {U"a", U"b", U""}, {U"a", U"b", U""}},
      {U",", U",", {U"", U""}, {U"", U""}},
      {U"", U",", {U""}, {U""}},
      {U"abc", U",", {U"abc"}, {U"abc"}},
      {U"a::b:c::", U"::", {U"a", U"b:c", U""}, {U"a", U"b:c", U""}},
      {U"aXbxc", U"x", {U"aXb", U"c"}, {U"a", U"b", U"c"}},
      {U"\U00010400\u00e9\U00010428",
       U"\U00010428",
       {U"\U00010400\u00e9", U""},
       {U"", U"\u00e9", U""}},
      // An empty delimiter is never found: the text is one token.
      {U"abc", U"", {U"abc"}, {U"abc"}},
  };
  for (const Encoding& e : allEncodings()) {
    for (const Case& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.delimiter, [&](const char* kind, const auto& delimiter) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " +
                     show(c.delimiter));
        Position last;
        EXPECT_EQ(c.tokens, tokens([&](Position& p, int*) { return s->nextToken(p, delimiter); },
                                   nullptr, &last));
        // The last token already sets the position to the end marker, and this is how the
        // following call knows to return null.
        EXPECT_EQ(Position::end(), last);
        EXPECT_EQ(c.tokensIgnoreCase,
                  tokens([&](Position& p, int*) { return s->nextTokenIgnoreCase(p, delimiter); },
                         nullptr));
      });
      if (c.delimiter.size() == 1) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " character " + show(c.delimiter));
        const unsigned int ch = c.delimiter[0];
        EXPECT_EQ(c.tokens,
                  tokens([&](Position& p, int*) { return s->nextToken(p, ch); }, nullptr));
        EXPECT_EQ(
            c.tokensIgnoreCase,
            tokens([&](Position& p, int*) { return s->nextTokenIgnoreCase(p, ch); }, nullptr));
      }
    }
  }
}

// A token shares the memory of the string it comes from. The first one is followed by the comma
// and not by a terminator, so its data must not be read as a zero-terminated text.
TEST(CStringSearchTest, TokensAreSlicesOfTheString) {
  P<IString> s = make(ovra::kUTF16EncodingId, U"ab,cd");
  Position pos;
  P<IString> token = s->nextToken(pos, static_cast<unsigned int>(','));
  EXPECT_EQ(s->data(), token->data());
  EXPECT_FALSE(token->isTerminated());
  // Three characters, a, b and the comma, have been passed, at two bytes each in UTF-16.
  EXPECT_EQ(Position(3, 6), pos);
  token = s->nextToken(pos, static_cast<unsigned int>(','));
  EXPECT_EQ(static_cast<const char*>(s->data()) + 6, token->data());
  EXPECT_EQ(Position::end(), pos);
  // Once the position is the end marker, a further call gives the null reference instead of
  // starting over.
  EXPECT_FALSE(s->nextToken(pos, static_cast<unsigned int>(',')));
}

// The member tells which delimiter ended a token, and -1 marks the token ended by the string
// itself. Ignoring case, C becomes a delimiter as member 2, which leaves an empty token on either
// side of it.
TEST(CStringSearchTest, NextTokenAnyOfSet) {
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U"a,b;;C");
    forEachSetKind(U",;c", [&](const char* kind, const auto& set) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      std::vector<int> members;
      EXPECT_EQ(
          (Tokens{U"a", U"b", U"", U"C"}),
          tokens([&](Position& p, int* m) { return s->nextTokenAnyOf(p, set, m); }, &members));
      EXPECT_EQ((std::vector<int>{0, 1, 1, -1}), members);
      // tokens() appends to the vector, so the members of the first run have to go.
      members.clear();
      EXPECT_EQ((Tokens{U"a", U"b", U"", U"", U""}),
                tokens([&](Position& p, int* m) { return s->nextTokenAnyOfIgnoreCase(p, set, m); },
                       &members));
      EXPECT_EQ((std::vector<int>{0, 1, 1, 2, -1}), members);
    });
  }
}

// At index 1 both "--" and "-" match, and the earlier member takes both dashes, so no empty token
// appears between a and b. The empty member still keeps its place in the numbering, which is why
// "-" is reported as 2.
TEST(CStringSearchTest, NextTokenAnyOfList) {
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U"a--b-c==D");
    // The empty member would match everywhere without moving on; it never matches.
    forEachListKind({U"--", U"", U"-", U"=="}, [&](const char* kind, const auto& list) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      std::vector<int> members;
      EXPECT_EQ(
          (Tokens{U"a", U"b", U"c", U"D"}),
          tokens([&](Position& p, int* m) { return s->nextTokenAnyOf(p, list, m); }, &members));
      EXPECT_EQ((std::vector<int>{0, 2, 3, -1}), members);
    });
    // Without an exact d the whole text is one token; the empty member does not split it. Ignoring
    // case, the D at the end is a delimiter and leaves an empty last token.
    forEachListKind({U"d", U""}, [&](const char* kind, const auto& list) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(
          (Tokens{U"a--b-c==D"}),
          tokens([&](Position& p, int* m) { return s->nextTokenAnyOf(p, list, m); }, nullptr));
      EXPECT_EQ((Tokens{U"a--b-c==", U""}),
                tokens([&](Position& p, int* m) { return s->nextTokenAnyOfIgnoreCase(p, list, m); },
                       nullptr));
    });
  }
}

// Matches are counted without overlap, the search going on behind each one: "aaaaa" holds "aa" at
// 0 and 2, and the single a left over does not count.
TEST(CStringSearchTest, Count) {
  struct Case {
    std::u32string self;
    std::u32string needle;
    int count;
    int countIgnoreCase;
  };
  const Case cases[] = {
      {U"aaaa", U"aa", 2, 2},
      {U"aaaaa", U"aa", 2, 2},
      {U"", U"a", 0, 0},
      {U"abcab", U"ab", 2, 2},
      {U"AaA", U"a", 1, 3},
      {U"banana", U"a", 3, 3},
      {U"abc", U"abcd", 0, 0},
      {U"\U00010400\U00010428", U"\U00010428", 1, 2},
      // An empty needle would be found at the same place for ever: it counts 0.
      {U"aaa", U"", 0, 0},
      {U"", U"", 0, 0},
  };
  for (const Encoding& e : allEncodings()) {
    for (const Case& c : cases) {
      if (!holds(e.id, c.self)) continue;
      P<IString> s = make(e.id, c.self);
      forEachTextKind(c.needle, [&](const char* kind, const auto& needle) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " " + kind + " " + show(c.needle));
        EXPECT_EQ(c.count, s->count(needle));
        EXPECT_EQ(c.countIgnoreCase, s->countIgnoreCase(needle));
      });
      if (c.needle.size() == 1) {
        SCOPED_TRACE(std::string(e.name) + " " + show(c.self) + " character " + show(c.needle));
        EXPECT_EQ(c.count, s->count(static_cast<unsigned int>(c.needle[0])));
        EXPECT_EQ(c.countIgnoreCase, s->countIgnoreCase(static_cast<unsigned int>(c.needle[0])));
      }
    }
  }
}

// A set counts characters, a list counts whole members. In both an empty set or an empty member
// adds nothing, although findFirstOf does let an empty member match.
TEST(CStringSearchTest, CountAnyOf) {
  for (const Encoding& e : allEncodings()) {
    P<IString> s = make(e.id, U"abcAB");
    forEachSetKind(U"ab", [&](const char* kind, const auto& set) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(2, s->countAnyOf(set));
      EXPECT_EQ(4, s->countAnyOfIgnoreCase(set));
    });
    forEachSetKind(U"", [&](const char* kind, const auto& set) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(0, s->countAnyOf(set));
    });
    // In "abbAB" the member "ab" takes the first two characters, so its b is not counted again,
    // and the b at 2 makes 2. Ignoring case, "AB" at 3 is one more match, for 3.
    P<IString> abb = make(e.id, U"abbAB");
    forEachListKind({U"ab", U"b"}, [&](const char* kind, const auto& list) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(2, abb->countAnyOf(list));
      EXPECT_EQ(3, abb->countAnyOfIgnoreCase(list));
    });
    // With "ab" gone from the list, the b at 1 and the b at 2 both count. The empty member in
    // front must not hide them.
    forEachListKind({U"", U"b"}, [&](const char* kind, const auto& list) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(2, abb->countAnyOf(list));
    });
    forEachListKind({U""}, [&](const char* kind, const auto& list) {
      SCOPED_TRACE(std::string(e.name) + " " + kind);
      EXPECT_EQ(0, abb->countAnyOf(list));
    });
  }
}

}  // namespace
