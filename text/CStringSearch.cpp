// The search engines and CString's find, findLast, nextToken and count families.

#include "text/StringEngines.h"

#include "text/unicode/CUnicodeTables.h"

namespace ovra {
namespace stringengines {

bool matches(unsigned int a, unsigned int b, bool caseSensitive) {
  return a == b || (!caseSensitive && CUnicodeTables::toLower(a) == CUnicodeTables::toLower(b));
}

Match findText(const CString& s, CStringCursor& needle, Position start, bool caseSensitive,
               bool emptyMatches) {
  const int rest = start.isEnd() ? 0 : s.length() - start.charIndex;
  if (needle.getKnownLength() > rest) return Match();

  needle.rewind();
  if (!needle.step()) return emptyMatches ? Match{start, start, 0} : Match();
  const unsigned int first = needle.getCodePoint();

  CStringCursor walk(s, -1, start);
  while (walk.step()) {
    if (!matches(walk.getCodePoint(), first, caseSensitive)) continue;
    // Try the rest of the needle on a copy standing on the candidate.
    CStringCursor candidate = walk;
    needle.rewind();
    needle.step();
    bool whole = true;
    while (needle.step()) {
      // This string ends inside the needle: no later candidate can hold it either.
      if (!candidate.step()) return Match();
      if (!matches(candidate.getCodePoint(), needle.getCodePoint(), caseSensitive)) {
        whole = false;
        break;
      }
    }
    if (whole) return Match{walk.getPosition(), candidate.getPositionAfter(), 0};
  }
  return Match();
}

Match findFirstOf(const CString& s, CStringCursor& set, Position start, bool caseSensitive) {
  CStringCursor walk(s, -1, start);
  while (walk.step()) {
    set.rewind();
    int member = set.indexOf(walk.getCodePoint(), caseSensitive);
    if (member >= 0) return Match{walk.getPosition(), walk.getPositionAfter(), member};
  }
  return Match();
}

Match findFirstOf(const CString& s, const CTextList& list, Position start, bool caseSensitive,
                  bool skipEmpty) {
  Match best;
  const int count = list.getCount();
  for (int i = 0; i < count; ++i) {
    CStringCursor member = list.getMember(i);
    Match m = findText(s, member, start, caseSensitive, !skipEmpty);
    // Strictly earlier only: on a tie the member first in the list stays.
    if (m.found() && (!best.found() || m.at.charIndex < best.at.charIndex)) {
      best = m;
      best.member = i;
    }
  }
  return best;
}

Position findLastText(const CString& s, CStringCursor& needle, Position limit, bool caseSensitive) {
  const int charCount = s.length();
  int last = charCount - needle.getRemainingLength();
  if (limit.charIndex != -1 && limit.charIndex < last) {
    last = limit.charIndex;
    if (last < 0) return Position::end();
  } else if (last < 0) {
    return Position::end();
  }
  // Only an empty needle without a lower limit gets here.
  if (last == charCount) return Position(charCount, s.byteLength());

  // Forward searches, each one character after the previous match, so that
  // overlapping occurrences count.
  Position previous = Position::end();
  Position from;
  for (;;) {
    Match m = findText(s, needle, from, caseSensitive, true);
    if (!m.found() || m.at.charIndex > last) break;
    previous = m.at;
    if (m.at.charIndex >= last) break;
    from = s.advance(m.at, 1);
  }
  return previous;
}

Match findLastOf(const CString& s, CStringCursor& set, Position limit, bool caseSensitive) {
  const int charCount = s.length();
  // A limit before the start holds nothing, as for a text needle; the backward walk
  // would otherwise see its advanced index -1 as the end marker and search everything.
  if (limit.charIndex < -1) return Match();
  if (s.canIterateBackwards()) {
    // The backward walk begins with the character before `begin`: the limit character
    // is the first one tried.
    Position begin =
        limit.isEnd() || limit.charIndex >= charCount ? Position::end() : s.advance(limit, 1);
    CStringCursor walk = CStringCursor::backwards(s, begin);
    while (walk.step()) {
      set.rewind();
      int member = set.indexOf(walk.getCodePoint(), caseSensitive);
      if (member >= 0) return Match{walk.getPosition(), Position::end(), member};
    }
    return Match();
  }
  // The code page decodes forwards only: remember the last match up to the limit.
  Match last;
  CStringCursor walk(s);
  while (walk.step()) {
    Position p = walk.getPosition();
    if (limit.charIndex != -1 && p.charIndex > limit.charIndex) break;
    set.rewind();
    int member = set.indexOf(walk.getCodePoint(), caseSensitive);
    if (member >= 0) last = Match{p, walk.getPositionAfter(), member};
  }
  return last;
}

Match findLastOf(const CString& s, const CTextList& list, Position limit, bool caseSensitive) {
  Match best;
  const int count = list.getCount();
  for (int i = 0; i < count; ++i) {
    CStringCursor member = list.getMember(i);
    Position p = findLastText(s, member, limit, caseSensitive);
    // Strictly later only: on a tie the member first in the list stays.
    if (!p.isEnd() && (!best.found() || p.charIndex > best.at.charIndex)) {
      best.at = p;
      best.member = i;
    }
  }
  return best;
}

Match findNext(const CString& s, TextNeedle& needle, Position from, bool caseSensitive) {
  return findText(s, needle.cursor, from, caseSensitive, false);
}

Match findNext(const CString& s, CharSet& set, Position from, bool caseSensitive) {
  return findFirstOf(s, set.cursor, from, caseSensitive);
}

Match findNext(const CString& s, TextList& list, Position from, bool caseSensitive) {
  return findFirstOf(s, list.list, from, caseSensitive, true);
}

}  // namespace stringengines

using namespace stringengines;

namespace {

// The token from `pos` up to the next occurrence of the delimiter; `pos` moves behind
// the delimiter, or to the end marker after the last token.
template <class Needle>
P<IString> nextTokenOf(const CString& s, IString::Position& pos, Needle& delimiter,
                       bool caseSensitive, int* member) {
  if (pos.isEnd()) {
    if (member) *member = -1;
    return P<IString>();
  }
  Match m = findNext(s, delimiter, pos, caseSensitive);
  P<IString> token = s.substring(pos, m.at);
  pos = m.found() ? m.after : IString::Position::end();
  if (member) *member = m.member;
  return token;
}

template <class Needle>
int countOf(const CString& s, Needle& needle, bool caseSensitive) {
  int count = 0;
  forEachMatch(s, needle, caseSensitive, [&count](const Match&) { ++count; });
  return count;
}

void reportMember(int* member, const Match& m) {
  if (member) *member = m.member;
}

}  // namespace

// find and findIgnoreCase.

IString::Position CString::find(unsigned int c, Position start) const {
  CStringCursor set = CStringCursor::overCodePoint(c);
  return stringengines::findFirstOf(*this, set, start, true).at;
}
IString::Position CString::find(unsigned int c, int start) const {
  return find(c, positionAt(start));
}
IString::Position CString::findIgnoreCase(unsigned int c, Position start) const {
  CStringCursor set = CStringCursor::overCodePoint(c);
  return stringengines::findFirstOf(*this, set, start, false).at;
}
IString::Position CString::findIgnoreCase(unsigned int c, int start) const {
  return findIgnoreCase(c, positionAt(start));
}

#define OVRA_DEFINE_FIND(T)                                                 \
  IString::Position CString::find(T text, Position start) const {           \
    CStringCursor needle = textCursor(text);                                \
    return findText(*this, needle, start, true, true).at;                   \
  }                                                                         \
  IString::Position CString::find(T text, int start) const {                \
    return find(text, positionAt(start));                                   \
  }                                                                         \
  IString::Position CString::findIgnoreCase(T text, Position start) const { \
    CStringCursor needle = textCursor(text);                                \
    return findText(*this, needle, start, false, true).at;                  \
  }                                                                         \
  IString::Position CString::findIgnoreCase(T text, int start) const {      \
    return findIgnoreCase(text, positionAt(start));                         \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_FIND)
#undef OVRA_DEFINE_FIND

// findFirstOf and findFirstOfIgnoreCase with lists and sets.

namespace {

Match firstOf(const CString& s, CStringCursor set, IString::Position start, bool caseSensitive) {
  return stringengines::findFirstOf(s, set, start, caseSensitive);
}
Match firstOf(const CString& s, const CTextList& list, IString::Position start,
              bool caseSensitive) {
  return stringengines::findFirstOf(s, list, start, caseSensitive, false);
}

}  // namespace

#define OVRA_DEFINE_FIND_FIRST_OF(T)                                                               \
  IString::Position CString::findFirstOf(T members, Position start, int* member) const {           \
    Match m = firstOf(*this, memberSource(members), start, true);                                  \
    reportMember(member, m);                                                                       \
    return m.at;                                                                                   \
  }                                                                                                \
  IString::Position CString::findFirstOf(T members, int start, int* member) const {                \
    return findFirstOf(members, positionAt(start), member);                                        \
  }                                                                                                \
  IString::Position CString::findFirstOfIgnoreCase(T members, Position start, int* member) const { \
    Match m = firstOf(*this, memberSource(members), start, false);                                 \
    reportMember(member, m);                                                                       \
    return m.at;                                                                                   \
  }                                                                                                \
  IString::Position CString::findFirstOfIgnoreCase(T members, int start, int* member) const {      \
    return findFirstOfIgnoreCase(members, positionAt(start), member);                              \
  }
OVRA_MEMBER_KINDS(OVRA_DEFINE_FIND_FIRST_OF)
#undef OVRA_DEFINE_FIND_FIRST_OF

// findLast and findLastIgnoreCase.

#define OVRA_DEFINE_FIND_LAST(T)                                                \
  IString::Position CString::findLast(T text, Position limit) const {           \
    CStringCursor needle = textCursor(text);                                    \
    return findLastText(*this, needle, limit, true);                            \
  }                                                                             \
  IString::Position CString::findLast(T text, int limit) const {                \
    return findLast(text, positionAt(limit));                                   \
  }                                                                             \
  IString::Position CString::findLastIgnoreCase(T text, Position limit) const { \
    CStringCursor needle = textCursor(text);                                    \
    return findLastText(*this, needle, limit, false);                           \
  }                                                                             \
  IString::Position CString::findLastIgnoreCase(T text, int limit) const {      \
    return findLastIgnoreCase(text, positionAt(limit));                         \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_FIND_LAST)
#undef OVRA_DEFINE_FIND_LAST

IString::Position CString::findLast(unsigned int c, Position limit) const {
  CStringCursor set = CStringCursor::overCodePoint(c);
  return stringengines::findLastOf(*this, set, limit, true).at;
}
IString::Position CString::findLast(unsigned int c, int limit) const {
  return findLast(c, positionAt(limit));
}
IString::Position CString::findLastIgnoreCase(unsigned int c, Position limit) const {
  CStringCursor set = CStringCursor::overCodePoint(c);
  return stringengines::findLastOf(*this, set, limit, false).at;
}
IString::Position CString::findLastIgnoreCase(unsigned int c, int limit) const {
  return findLastIgnoreCase(c, positionAt(limit));
}

// findLastOf and findLastOfIgnoreCase with lists and sets.

namespace {

Match lastOf(const CString& s, CStringCursor set, IString::Position limit, bool caseSensitive) {
  return stringengines::findLastOf(s, set, limit, caseSensitive);
}
Match lastOf(const CString& s, const CTextList& list, IString::Position limit, bool caseSensitive) {
  return stringengines::findLastOf(s, list, limit, caseSensitive);
}

}  // namespace

#define OVRA_DEFINE_FIND_LAST_OF(T)                                                               \
  IString::Position CString::findLastOf(T members, Position limit, int* member) const {           \
    Match m = lastOf(*this, memberSource(members), limit, true);                                  \
    reportMember(member, m);                                                                      \
    return m.at;                                                                                  \
  }                                                                                               \
  IString::Position CString::findLastOf(T members, int limit, int* member) const {                \
    return findLastOf(members, positionAt(limit), member);                                        \
  }                                                                                               \
  IString::Position CString::findLastOfIgnoreCase(T members, Position limit, int* member) const { \
    Match m = lastOf(*this, memberSource(members), limit, false);                                 \
    reportMember(member, m);                                                                      \
    return m.at;                                                                                  \
  }                                                                                               \
  IString::Position CString::findLastOfIgnoreCase(T members, int limit, int* member) const {      \
    return findLastOfIgnoreCase(members, positionAt(limit), member);                              \
  }
OVRA_MEMBER_KINDS(OVRA_DEFINE_FIND_LAST_OF)
#undef OVRA_DEFINE_FIND_LAST_OF

// nextToken, nextTokenIgnoreCase, nextTokenAnyOf and nextTokenAnyOfIgnoreCase.

#define OVRA_DEFINE_NEXT_TOKEN(T)                                             \
  P<IString> CString::nextToken(Position& pos, T delimiter) const {           \
    TextNeedle needle{textCursor(delimiter)};                                 \
    return nextTokenOf(*this, pos, needle, true, nullptr);                    \
  }                                                                           \
  P<IString> CString::nextTokenIgnoreCase(Position& pos, T delimiter) const { \
    TextNeedle needle{textCursor(delimiter)};                                 \
    return nextTokenOf(*this, pos, needle, false, nullptr);                   \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_NEXT_TOKEN)
#undef OVRA_DEFINE_NEXT_TOKEN

P<IString> CString::nextToken(Position& pos, unsigned int delimiter) const {
  CharSet set{CStringCursor::overCodePoint(delimiter)};
  return nextTokenOf(*this, pos, set, true, nullptr);
}
P<IString> CString::nextTokenIgnoreCase(Position& pos, unsigned int delimiter) const {
  CharSet set{CStringCursor::overCodePoint(delimiter)};
  return nextTokenOf(*this, pos, set, false, nullptr);
}

#define OVRA_DEFINE_NEXT_TOKEN_ANY_OF(T)                                                      \
  P<IString> CString::nextTokenAnyOf(Position& pos, T members, int* member) const {           \
    auto needle = needleOf(memberSource(members));                                            \
    return nextTokenOf(*this, pos, needle, true, member);                                     \
  }                                                                                           \
  P<IString> CString::nextTokenAnyOfIgnoreCase(Position& pos, T members, int* member) const { \
    auto needle = needleOf(memberSource(members));                                            \
    return nextTokenOf(*this, pos, needle, false, member);                                    \
  }
OVRA_MEMBER_KINDS(OVRA_DEFINE_NEXT_TOKEN_ANY_OF)
#undef OVRA_DEFINE_NEXT_TOKEN_ANY_OF

// count, countIgnoreCase, countAnyOf and countAnyOfIgnoreCase.

#define OVRA_DEFINE_COUNT(T)                   \
  int CString::count(T text) const {           \
    TextNeedle needle{textCursor(text)};       \
    return countOf(*this, needle, true);       \
  }                                            \
  int CString::countIgnoreCase(T text) const { \
    TextNeedle needle{textCursor(text)};       \
    return countOf(*this, needle, false);      \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_COUNT)
#undef OVRA_DEFINE_COUNT

int CString::count(unsigned int c) const {
  CharSet set{CStringCursor::overCodePoint(c)};
  return countOf(*this, set, true);
}
int CString::countIgnoreCase(unsigned int c) const {
  CharSet set{CStringCursor::overCodePoint(c)};
  return countOf(*this, set, false);
}

#define OVRA_DEFINE_COUNT_ANY_OF(T)                    \
  int CString::countAnyOf(T members) const {           \
    auto needle = needleOf(memberSource(members));     \
    return countOf(*this, needle, true);               \
  }                                                    \
  int CString::countAnyOfIgnoreCase(T members) const { \
    auto needle = needleOf(memberSource(members));     \
    return countOf(*this, needle, false);              \
  }
OVRA_MEMBER_KINDS(OVRA_DEFINE_COUNT_ANY_OF)
#undef OVRA_DEFINE_COUNT_ANY_OF

}  // namespace ovra
