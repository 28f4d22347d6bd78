#pragma once

#include "core/object/CObject.h"
#include "text/encodings/ICharEncoding.h"

namespace ovra {

// Latin-1: one byte per code point U+0000 to U+00FF; a code point above U+00FF is
// written as "?". The shared instance is getLatin1Encoding() (text/encodings/CharEncodings.h).
class CLatin1CharEncoding : public CObject, public virtual ICharEncoding {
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

}  // namespace ovra
