// The character cursor over strings and over the argument kinds, and counted arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TextHelpers.h"
#include "text/CString.h"
#include "text/CStringCursor.h"
#include "text/CUTF8String.h"
#include "text/CWCharString.h"
#include "text/TCountedArray.h"
#include "text/TextSource.h"

namespace {

using ovra::CString;
using ovra::CStringCursor;
using ovra::IString;
using ovra::P;
using ovra::TCountedArray;
using Position = IString::Position;

struct Step {
  unsigned int codePoint;
  Position position;
  bool operator==(const Step& other) const {
    return codePoint == other.codePoint && position == other.position;
  }
};

std::vector<Step> walk(CStringCursor& cursor) {
  std::vector<Step> steps;
  while (cursor.step()) steps.push_back({cursor.getCodePoint(), cursor.getPosition()});
  return steps;
}

// Forty characters of one and two bytes, so that a walk crosses several batches.
std::string mixedText() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 3 == 0 ? "\xC3\xA9" : std::string(1, 'a' + i % 26);
  return text;
}

TEST(CStringCursorTest, WalksForwardsAcrossBatches) {
  std::string text = mixedText();
  P<IString> s = ovra::CUTF8String::create(reinterpret_cast<const unsigned char*>(text.c_str()), -1,
                                           -1, CString::kBorrow);
  ASSERT_EQ(40, s->length());
  CStringCursor cursor(*s);
  std::vector<Step> steps = walk(cursor);
  ASSERT_EQ(40u, steps.size());
  Position p;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(p, steps[i].position) << i;
    EXPECT_EQ(s->nextChar(p), steps[i].codePoint) << i;
  }
  EXPECT_EQ(Position::end(), cursor.getPosition());
  EXPECT_FALSE(cursor.step());
  EXPECT_EQ(40, cursor.getRemainingLength());
}

TEST(CStringCursorTest, WalksBackwardsFromAnyPosition) {
  std::string text = mixedText();
  P<IString> s = ovra::CUTF8String::create(reinterpret_cast<const unsigned char*>(text.c_str()), -1,
                                           -1, CString::kBorrow);
  CStringCursor forwards(*s);
  std::vector<Step> ahead = walk(forwards);

  CStringCursor fromEnd = CStringCursor::backwards(*s);
  std::vector<Step> back = walk(fromEnd);
  ASSERT_EQ(40u, back.size());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(ahead[39 - i], back[i]) << i;
  EXPECT_EQ(40, fromEnd.getRemainingLength());

  CStringCursor fromMiddle = CStringCursor::backwards(*s, s->positionAt(20));
  std::vector<Step> part = walk(fromMiddle);
  ASSERT_EQ(20u, part.size());
  EXPECT_EQ(ahead[19], part[0]);
  EXPECT_EQ(ahead[0], part[19]);
  EXPECT_EQ(20, fromMiddle.getRemainingLength());
}

// Undecodable units are passed over in both directions, so a backward walk meets the
// characters of the forward walk, with the same indexes, in reverse.
TEST(CStringCursorTest, BackwardWalkOverMalformedText) {
  std::vector<unsigned int> units;
  for (int i = 0; i < 12; ++i) {
    units.push_back(0xDE00);  // a lone low surrogate
    units.push_back(0xD83D);
    units.push_back(0xDE00);
    units.push_back(0xD800);  // a lone high surrogate before a unit
    units.push_back(L'a' + i);
  }
  std::wstring text(units.begin(), units.end());
  P<IString> s = ovra::CWCharString::create(text.c_str(), -1, -1, CString::kBorrow);
  ASSERT_EQ(24, s->length());

  CStringCursor forwards(*s);
  std::vector<Step> ahead = walk(forwards);
  ASSERT_EQ(24u, ahead.size());
  CStringCursor backwards = CStringCursor::backwards(*s);
  std::vector<Step> back = walk(backwards);
  ASSERT_EQ(24u, back.size());
  for (int i = 0; i < 24; ++i) {
    const Step& expected = ahead[23 - i];
    EXPECT_EQ(expected.codePoint, back[i].codePoint) << i;
    EXPECT_EQ(expected.position.charIndex, back[i].position.charIndex) << i;
    // Backwards the offset is the character's own start; forwards the step's start,
    // which lies before the surrogate it skipped.
    EXPECT_EQ(s->getChar(back[i].position), back[i].codePoint) << i;
  }
  EXPECT_EQ(Position(0, 0), ahead[0].position);
  EXPECT_EQ(Position(0, 2), back[23].position);
}

TEST(CStringCursorTest, SeekRestartsAnywhere) {
  std::string text = mixedText();
  P<IString> s = ovra::CUTF8String::create(reinterpret_cast<const unsigned char*>(text.c_str()), -1,
                                           -1, CString::kBorrow);
  CStringCursor cursor(*s);
  std::vector<Step> all = walk(cursor);
  // Within the current batch, after it, and back at the start.
  for (int index : {35, 38, 3, 17, 0}) {
    cursor.seek(all[index].position);
    ASSERT_TRUE(cursor.step());
    EXPECT_EQ(all[index], (Step{cursor.getCodePoint(), cursor.getPosition()})) << index;
    ASSERT_TRUE(cursor.step());
    EXPECT_EQ(all[index + 1].position, cursor.getPosition()) << index;
  }
  cursor.seek(Position::end());
  EXPECT_FALSE(cursor.step());

  CStringCursor later(*s, -1, all[30].position);
  EXPECT_EQ(10u, walk(later).size());
  EXPECT_EQ(10, later.getRemainingLength());
  later.rewind();
  ASSERT_TRUE(later.step());
  EXPECT_EQ(all[30].position, later.getPosition());
}

// positionAt past the end has no byte offset, and a negative index other than -1 may
// give a negative one: a walk from there is empty and reads nothing before the text
// (here a byte or unit that would decode as 'x').
TEST(CStringCursorTest, PositionsOutsideTheTextStartAnEmptyRun) {
  const unsigned char bytes[] = {'x', 'a', 'b'};
  const unsigned int units[] = {'x', 'x', 'a', 'b'};
  const P<IString> strings[] = {
      CString::create(bytes + 1, 2, -1, false, ovra::getUTF8Encoding().get(), CString::kBorrow),
      CString::create(units + 2, 8, -1, false, ovra::getUTF32Encoding().get(), CString::kBorrow)};
  for (const P<IString>& s : strings) {
    for (int index : {3, -2}) {
      SCOPED_TRACE(index);
      CStringCursor cursor(*s, -1, s->positionAt(index));
      EXPECT_FALSE(cursor.step());
      EXPECT_EQ(Position::end(), s->find(static_cast<unsigned int>('x'), index));
      EXPECT_EQ(0, s->compare(L"", index));
    }
  }
}

TEST(CStringCursorTest, PositionAfterTheCurrentCharacter) {
  P<IString> s = ovra::CWCharString::create(L"a\U0001F600b", -1, -1, CString::kBorrow);
  CStringCursor cursor(*s);
  ASSERT_TRUE(cursor.step());
  ASSERT_TRUE(cursor.step());
  EXPECT_EQ(0x1F600u, cursor.getCodePoint());
  EXPECT_EQ(Position(1, 2), cursor.getPosition());
  EXPECT_EQ(Position(2, 6), cursor.getPositionAfter());
}

TEST(CStringCursorTest, ArgumentKinds) {
  CStringCursor latin1("caf\xE9");
  EXPECT_EQ(4, latin1.getKnownLength());
  std::vector<Step> steps = walk(latin1);
  ASSERT_EQ(4u, steps.size());
  EXPECT_EQ(0xE9u, steps[3].codePoint);

  // UTF-16 texts are counted only when asked; a finished walk knows its length.
  CStringCursor wide(L"x\U0001F600y");
  EXPECT_EQ(-1, wide.getKnownLength());
  EXPECT_EQ(3, wide.getRemainingLength());
  CStringCursor walked(L"x\U0001F600y");
  EXPECT_EQ(3u, walk(walked).size());
  EXPECT_EQ(3, walked.getKnownLength());

  unsigned int c = 0x1F600;
  CStringCursor single = CStringCursor::overCodePoint(c);
  EXPECT_EQ(1, single.getKnownLength());
  steps = walk(single);
  ASSERT_EQ(1u, steps.size());
  EXPECT_EQ(0x1F600u, steps[0].codePoint);

  CStringCursor empty("");
  EXPECT_FALSE(empty.step());
  EXPECT_EQ(0, empty.getRemainingLength());
}

TEST(CStringCursorTest, CountedArraysAreCountedOnceAndWrittenBack) {
  TCountedArray<char> set("xyz");
  EXPECT_EQ(-1, set.count);
  CStringCursor setCursor(set);
  EXPECT_EQ(3, set.count);
  EXPECT_EQ(3, setCursor.getKnownLength());

  const wchar_t units[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
  TCountedArray<wchar_t> wide(units);
  CStringCursor wideCursor(wide);
  EXPECT_EQ(4, wide.count);
  EXPECT_EQ(3, wideCursor.getRemainingLength());

  const unsigned int points[] = {1, 2, 3, 4, 5};
  TCountedArray<unsigned int> given(points, 2);
  CStringCursor givenCursor(given);
  EXPECT_EQ(2u, walk(givenCursor).size());

  const char* texts[] = {"one", "two", nullptr};
  TCountedArray<const char*> list(texts);
  ovra::CTextList textList(list);
  EXPECT_EQ(2, list.count);
  EXPECT_EQ(2, textList.getCount());
  CStringCursor second = textList.getMember(1);
  EXPECT_EQ(3, second.getKnownLength());

  ovra::String strings[] = {ovra::String(L"a"), ovra::String(ovra::String::Null())};
  TCountedArray<ovra::String> stringList(strings);
  EXPECT_EQ(1, stringList.getCount());
}

// Rewound and searched, a set cursor gives the member index in characters.
TEST(CStringCursorTest, IndexOfIsTheSetMembershipTest) {
  const wchar_t units[] = {L'a', 0xD83D, 0xDE00, L'B', 0};
  TCountedArray<wchar_t> array(units);
  CStringCursor set(array);
  EXPECT_EQ(2, set.indexOf(L'B', true));
  set.rewind();
  EXPECT_EQ(1, set.indexOf(0x1F600, true));
  set.rewind();
  EXPECT_EQ(-1, set.indexOf(L'b', true));
  set.rewind();
  EXPECT_EQ(2, set.indexOf(L'b', false));
  set.rewind();
  EXPECT_EQ(0, set.indexOf(L'A', false));
  // Without a rewind the search goes on from where the cursor stands.
  EXPECT_EQ(1, set.indexOf(L'B', true));
  EXPECT_EQ(-1, set.indexOf(L'a', true));
}

}  // namespace
