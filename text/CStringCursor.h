#pragma once

#include "text/encodings/ICharEncoding.h"
#include "text/IString.h"
#include "text/TCountedArray.h"

namespace ovra {

// The character cursor every comparing, searching and editing engine walks a text with.
// A plain value kept on the caller's stack: it reads the text's bytes in place (the
// text's owner keeps them and the encoding alive) and decodes sixteen characters per
// call into the encoding, keeping their offsets, so a forward cursor seeked back into
// its buffer decodes nothing again. Copies are independent cursors.
//
//   CStringCursor cursor(text);                 // forwards from (0,0)
//   while (cursor.step()) use(cursor.getCodePoint(), cursor.getPosition());
class CStringCursor {
public:
  using Position = IString::Position;
  static constexpr int kBatchSize = 16;

  // Forwards over `text` from `start`; `count` is its character count (-1: length()).
  explicit CStringCursor(const IString& text, int count = -1, Position start = Position());
  // Backwards over `text`; the walk begins before `start` (the end marker: the end).
  static CStringCursor backwards(const IString& text, Position start = Position::end());
  // Over a caller's zero-terminated Latin-1 text (length known at once).
  explicit CStringCursor(const char* text);
  // Over a caller's zero-terminated UTF-16 text (characters counted only when asked).
  explicit CStringCursor(const wchar_t* text);
  // Over the items of a counted array: Latin-1, UTF-16 units or code points. A count of
  // -1 is counted here and written back into the array.
  explicit CStringCursor(const TCountedArray<char>& items);
  explicit CStringCursor(const TCountedArray<wchar_t>& items);
  explicit CStringCursor(const TCountedArray<unsigned int>& items);
  // Over the single code point `c`, which must outlive the cursor.
  static CStringCursor overCodePoint(const unsigned int& c);
  static CStringCursor overCodePoint(const unsigned int&& c) = delete;
  // Over `byteLength` bytes in `encoding`; `endIndex` is the character count, -1 when
  // unknown; the cursor seeks to `start`.
  CStringCursor(const unsigned char* data, int byteLength, ICharEncoding* encoding, int endIndex,
                bool forward, Position start);

  // Moves so that the next step lands on the character at `p` (forwards) or on the one
  // before `p` (backwards); the end marker means the end of the text.
  void seek(Position p);
  // Seeks to the start the cursor was made with, restarting the walk.
  void rewind() { seek(start); }
  // Moves to the next character in the walk's direction; false when the run has ended.
  bool step();
  // The current character and its position, valid after a step that returned true;
  // getPosition() is (-1,-1) once the run has ended.
  unsigned int getCodePoint() const { return codePoints[bufferIndex]; }
  Position getPosition() const;
  // Forwards only: the position behind the current character.
  Position getPositionAfter() const;
  // Characters of the whole run from the start (counted once when unknown).
  int getRemainingLength();
  // The run's length when it is known without counting, else -1; engines skip their
  // quick length tests for -1 rather than count.
  int getKnownLength() const;
  // The character count of the text (counted once when unknown).
  int getEndIndex();
  // Steps from where the cursor stands to the first character equal to `c` (through the
  // lower-case mapping unless `caseSensitive`); returns the characters stepped over
  // before it, -1 when the run ends first. Rewound first, this is the index of `c` in a
  // set, counted in characters.
  int indexOf(unsigned int c, bool caseSensitive);

  bool isForward() const { return forward; }
  Position getStart() const { return start; }
  const unsigned char* getData() const { return data; }
  int getByteLength() const { return byteLength; }
  ICharEncoding* getEncoding() const { return encoding; }

private:
  bool refill();

  const unsigned char* data;
  int byteLength;
  ICharEncoding* encoding;
  Position start;
  int endIndex;
  int remaining;
  bool forward;
  int bufferIndex;
  int bufferCount;
  unsigned int codePoints[kBatchSize];
  int offsets[kBatchSize + 1];
  int nextCharIndex;
  int nextByteOffset;
};

}  // namespace ovra
