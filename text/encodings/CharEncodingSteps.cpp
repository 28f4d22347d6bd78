#include "text/encodings/CharEncodingSteps.h"

#include <cstring>

namespace ovra {
namespace encodingsteps {

int countChars(const ICharEncoding& encoding, const unsigned char* buffer, int length, int offset) {
  int count = 0;
  int pos = offset;
  while (pos < length) {
    int charLength = encoding.getCharLength(buffer, length, pos);
    if (charLength == -1) {
      pos = encoding.findCharStart(buffer, length, pos);
      if (pos == -1) break;
      charLength = encoding.getCharLength(buffer, length, pos);
    }
    ++count;
    pos += charLength;
  }
  return count;
}

int getOffsetOfChar(const ICharEncoding& encoding, const unsigned char* buffer, int length,
                    int count, int unit) {
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    unsigned int c;
    int next;
    while ((next = encoding.decodeChar(&c, buffer, length, pos)) == -1) {
      pos += unit;
      if (pos >= length) return -1;
    }
    pos = next;
  }
  return pos;
}

int findCharStart(const ICharEncoding& encoding, const unsigned char* buffer, int length,
                  int offset, int unit) {
  unsigned int c;
  for (int pos = offset; pos < length; pos += unit) {
    if (encoding.decodeChar(&c, buffer, length, pos) != -1) return pos;
  }
  return -1;
}

int decodeCharSkipping(const ICharEncoding& encoding, unsigned int* c, const unsigned char* buffer,
                       int length, int offset, int unit) {
  for (int pos = offset; pos < length; pos += unit) {
    int next = encoding.decodeChar(c, buffer, length, pos);
    if (next != -1) return next;
  }
  return -1;
}

int decodeChars(const ICharEncoding& encoding, unsigned int* codePoints, int maxCount, int* count,
                const unsigned char* buffer, int length, int offset, int* offsets) {
  *count = 0;
  int pos = offset;
  while (*count < maxCount) {
    // The step's start, which lies before its character when bytes were skipped.
    if (offsets) offsets[*count] = pos;
    int next = encoding.decodeCharSkipping(&codePoints[*count], buffer, length, pos);
    if (next == -1) break;
    ++*count;
    pos = next;
  }
  return pos;
}

int decodeCharsBackwards(const ICharEncoding& encoding, unsigned int* codePoints, int maxCount,
                         int* count, const unsigned char* buffer, int length, int offset,
                         int* offsets) {
  *count = 0;
  int pos = offset;
  while (*count < maxCount) {
    int start = encoding.decodePrevCharSkipping(&codePoints[*count], buffer, length, pos);
    if (start == -1) break;
    if (offsets) offsets[*count] = start;
    ++*count;
    pos = start;
  }
  return pos;
}

int getTerminatedLength8(const unsigned char* buffer) {
  return static_cast<int>(std::strlen(reinterpret_cast<const char*>(buffer)));
}

}  // namespace encodingsteps
}  // namespace ovra
