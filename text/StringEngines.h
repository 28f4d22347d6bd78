#pragma once

#include "core/object/P.h"
#include "text/CString.h"
#include "text/CStringCursor.h"
#include "text/IString.h"
#include "text/TextSource.h"

namespace ovra {

// The search engines that CString's comparing, searching, counting, tokenizing and
// replacing members share. Each engine serves every argument kind: the members wrap
// their argument in a cursor (a text, a single code point, a set) or a CTextList and
// call one engine. Engines walk the string through its public interface, so they work
// on any CString, slices and transcoded copies included.
//
//   CStringCursor needle = textCursor(L"ab");
//   stringengines::Match m = stringengines::findText(s, needle, Position(), true, true);
namespace stringengines {

using Position = IString::Position;

// One occurrence: where it begins, the position behind it, and the member that
// matched (the set or list index; 0 for a text; -1 when nothing was found).
struct Match {
  Position at = Position::end();
  Position after = Position::end();
  int member = -1;

  bool found() const { return !at.isEnd(); }
};

// What the repeated operations (count, nextToken, replaceAll, replaceChars) look for:
// a text, a set of characters (a single character being a set of one), or a list of
// texts. They move on past every occurrence, so an empty text or list member, which
// would be found again at the same place for ever, never matches for them.
struct TextNeedle {
  CStringCursor cursor;
};
struct CharSet {
  CStringCursor cursor;
};
struct TextList {
  CTextList list;
};
inline CharSet needleOf(const CStringCursor& set) {
  return CharSet{set};
}
inline TextList needleOf(const CTextList& list) {
  return TextList{list};
}

// Code points match when equal, or without case sensitivity when their simple
// lower-case images are equal.
bool matches(unsigned int a, unsigned int b, bool caseSensitive);

// Compares s from `start` with the text, at most maxChars characters (-1: all): -1, 0
// or 1 by code points. With `prefix`, a text that runs out first gives 0.
int compareText(const CString& s, CStringCursor& text, Position start, int maxChars,
                bool caseSensitive, bool prefix);

// The first occurrence of the needle at or after `start`. An empty needle is found at
// `start` itself when `emptyMatches`, else never.
Match findText(const CString& s, CStringCursor& needle, Position start, bool caseSensitive,
               bool emptyMatches);
// The first character at or after `start` that is a member of the set.
Match findFirstOf(const CString& s, CStringCursor& set, Position start, bool caseSensitive);
// The earliest occurrence of a list member at or after `start`; on a tie the member
// first in the list. Empty members are found at `start` unless `skipEmpty`.
Match findFirstOf(const CString& s, const CTextList& list, Position start, bool caseSensitive,
                  bool skipEmpty);

// The last occurrence that begins at or before `limit` (the end marker: no limit).
Position findLastText(const CString& s, CStringCursor& needle, Position limit, bool caseSensitive);
Match findLastOf(const CString& s, CStringCursor& set, Position limit, bool caseSensitive);
Match findLastOf(const CString& s, const CTextList& list, Position limit, bool caseSensitive);

// The next occurrence for the repeated operations (see TextNeedle).
Match findNext(const CString& s, TextNeedle& needle, Position from, bool caseSensitive);
Match findNext(const CString& s, CharSet& set, Position from, bool caseSensitive);
Match findNext(const CString& s, TextList& list, Position from, bool caseSensitive);

// Calls f(match) for every occurrence from the start, left to right, each search
// beginning behind the previous occurrence, so that occurrences never overlap.
template <class Needle, class F>
void forEachMatch(const CString& s, Needle& needle, bool caseSensitive, F&& f) {
  Position from;
  for (;;) {
    Match m = findNext(s, needle, from, caseSensitive);
    if (!m.found()) return;
    f(m);
    from = m.after;
  }
}
// A set is matched one character at a time, so one walk finds every member.
template <class F>
void forEachMatch(const CString& s, CharSet& set, bool caseSensitive, F&& f) {
  CStringCursor walk(s);
  while (walk.step()) {
    set.cursor.rewind();
    int member = set.cursor.indexOf(walk.getCodePoint(), caseSensitive);
    if (member >= 0) f(Match{walk.getPosition(), walk.getPositionAfter(), member});
  }
}

// This string itself, as a new reference: the answer of the operations that change
// nothing.
inline P<IString> sameString(const CString& s) {
  return P<IString>(static_cast<IString*>(const_cast<CString*>(&s)));
}

}  // namespace stringengines
}  // namespace ovra
