#pragma once

#include "core/object/IBase.h"

namespace ovra {

// The tags of the five encodings: their four bytes in memory spell the name shown in
// the comment (a multi-character literal would put them in the opposite order).
constexpr unsigned int kUTF8EncodingId = 0x38465455u;    // "UTF8"
constexpr unsigned int kUTF16EncodingId = 0x36314655u;   // "UF16"
constexpr unsigned int kUTF32EncodingId = 0x32334655u;   // "UF32"
constexpr unsigned int kCPEncodingId = 0x47504443u;      // "CDPG"
constexpr unsigned int kLatin1EncodingId = 0x3154414Cu;  // "LAT1"

// How code points are laid out in bytes. Strings measure, count, walk, decode and write
// characters only through this interface. Encodings keep no state: every offset, length
// and capacity is a byte count, whatever the width of the encoding's units, and -1 in a
// result means none or failed. Bytes that do not decode are never an error: the strict
// operations answer -1, the skipping and counting ones step over them.
//
//   unsigned int c;
//   int next = getUTF8Encoding()->decodeChar(&c, bytes, length, 0);  // -1: no character
class ICharEncoding : public virtual IBase {
public:
  // The tag (kUTF8EncodingId ...) and the display name ("UTF-8" ...).
  virtual unsigned int getId() const = 0;
  virtual const char* getName() const = 0;
  // The most bytes one character can take.
  virtual int getMaxCharSize() const = 0;
  // Writes `c` at `offset` when the whole character fits below `capacity` and the
  // encoding can represent it; returns the offset behind it, or `offset` unchanged.
  virtual int encodeChar(unsigned int c, unsigned char* buffer, int capacity, int offset) const = 0;
  // The bytes `c` needs; 0 when the encoding cannot represent it.
  virtual int getEncodedLength(unsigned int c) const = 0;
  // The byte length of the character that starts at `offset`, -1 when none decodes there.
  virtual int getCharLength(const unsigned char* buffer, int length, int offset) const = 0;
  // Characters from `offset` to `length`; undecodable bytes are skipped.
  virtual int countChars(const unsigned char* buffer, int length, int offset) const = 0;
  // Bytes before the terminator (the code point 0 in this encoding's form).
  virtual int getTerminatedLength(const unsigned char* buffer) const = 0;
  // The offset behind `count` characters from the start; -1 when fewer decode.
  virtual int getOffsetOfChar(const unsigned char* buffer, int length, int count) const = 0;
  // The first offset at or after `offset` where a character decodes; -1 when none.
  virtual int findCharStart(const unsigned char* buffer, int length, int offset) const = 0;
  // Decodes the character at `offset` strictly; returns the offset behind it or -1.
  virtual int decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                         int offset) const = 0;
  // Decodes the first character that decodes at or after `offset`.
  virtual int decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                 int offset) const = 0;
  // Whether the four backward operations below work (they throw
  // CMethodNotImplementedError otherwise).
  virtual bool canDecodeBackwards() const = 0;
  // The start of the character before `offset`; -1 when none.
  virtual int findPrevCharStart(const unsigned char* buffer, int length, int offset) const = 0;
  // Decodes strictly the character that ends at `offset`; returns its start or -1.
  virtual int decodePrevChar(unsigned int* c, const unsigned char* buffer, int length,
                             int offset) const = 0;
  // Decodes the nearest character before `offset`; returns its start or -1.
  virtual int decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                     int offset) const = 0;
  // Decodes up to `maxCount` characters forwards, skipping undecodable bytes, into
  // `codePoints`; `*count` gets the number decoded, `offsets` (may be null) the offset
  // at which each step began. Returns the offset behind the last character (`offset`
  // when none decoded).
  virtual int decodeChars(unsigned int* codePoints, int maxCount, int* count,
                          const unsigned char* buffer, int length, int offset,
                          int* offsets) const = 0;
  // The same backwards from `offset`; `offsets` get each character's start and the
  // result is the start of the last one decoded (`offset` when none decoded).
  virtual int decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                                   const unsigned char* buffer, int length, int offset,
                                   int* offsets) const = 0;
};

}  // namespace ovra
