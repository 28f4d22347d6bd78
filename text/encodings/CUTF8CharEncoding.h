#pragma once

#include "core/object/CObject.h"
#include "text/encodings/ICharEncoding.h"

namespace ovra {

// UTF-8: one to four bytes per code point up to U+10FFFF; overlong forms and values
// above U+10FFFF do not decode, surrogate code points are written and read like any
// other. The shared instance is getUTF8Encoding() (text/encodings/CharEncodings.h).
//
//   int end = getUTF8Encoding()->encodeChar(0xE9, buffer, sizeof buffer, 0);  // C3 A9
class CUTF8CharEncoding : public CObject, public virtual ICharEncoding {
public:
  unsigned int getId() const override;
  const char* getName() const override;
  int getMaxCharSize() const override;
  int encodeChar(unsigned int c, unsigned char* buffer, int capacity, int offset) const override;
  int getEncodedLength(unsigned int c) const override;
  int getCharLength(const unsigned char* buffer, int length, int offset) const override;
  int countChars(const unsigned char* buffer, int length, int offset) const override;
  int getTerminatedLength(const unsigned char* buffer) const override;
  int getOffsetOfChar(const unsigned char* buffer, int length, int count) const override;
  int findCharStart(const unsigned char* buffer, int length, int offset) const override;
  int decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                 int offset) const override;
  int decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                         int offset) const override;
  bool canDecodeBackwards() const override;
  int findPrevCharStart(const unsigned char* buffer, int length, int offset) const override;
  int decodePrevChar(unsigned int* c, const unsigned char* buffer, int length,
                     int offset) const override;
  int decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                             int offset) const override;
  int decodeChars(unsigned int* codePoints, int maxCount, int* count, const unsigned char* buffer,
                  int length, int offset, int* offsets) const override;
  int decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                           const unsigned char* buffer, int length, int offset,
                           int* offsets) const override;
};

// The UTF-8 operations as free functions, for code that escapes and unescapes bytes.
// encodeChar and strict decodeChar of the UTF-8 encoding:
int utf8EncodeChar(unsigned int c, unsigned char* buffer, int capacity, int offset);
int utf8DecodeChar(unsigned int* c, const unsigned char* buffer, int length, int offset);
// The length of the sequence a lead byte starts (1 to 4), -1 for a continuation byte
// and for 11111xxx.
int utf8SequenceLength(unsigned char lead);

}  // namespace ovra
