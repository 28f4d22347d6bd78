#include "text/encodings/CUTF16CharEncoding.h"

#include <cstdint>
#include <cstring>

#include "core/registry/CGlobalObjFactory.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CharEncodingSteps.h"

namespace ovra {

namespace {

unsigned int unitAt(const unsigned char* buffer, int offset) {
  uint16_t unit;
  std::memcpy(&unit, buffer + offset, sizeof unit);
  return unit;
}

void storeUnit(unsigned char* buffer, int offset, unsigned int value) {
  uint16_t unit = static_cast<uint16_t>(value);
  std::memcpy(buffer + offset, &unit, sizeof unit);
}

bool isHigh(unsigned int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(unsigned int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool isSurrogate(unsigned int unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

unsigned int combine(unsigned int high, unsigned int low) {
  return ((high & 0x3FF) << 10) + (low & 0x3FF) + 0x10000;
}

P<ICharEncoding> createUTF16Encoding() {
  return P<ICharEncoding>::adopt(new CUTF16CharEncoding());
}

}  // namespace

unsigned int CUTF16CharEncoding::getId() const {
  return kUTF16EncodingId;
}

const char* CUTF16CharEncoding::getName() const {
  return "UTF-16";
}

int CUTF16CharEncoding::getMaxCharSize() const {
  return 4;
}

int CUTF16CharEncoding::encodeChar(unsigned int c, unsigned char* buffer, int capacity,
                                   int offset) const {
  int length = getEncodedLength(c);
  if (length == 0 || capacity - offset < length) return offset;
  if (length == 2) {
    storeUnit(buffer, offset, c);
  } else {
    storeUnit(buffer, offset, 0xD800 | ((c - 0x10000) >> 10));
    storeUnit(buffer, offset + 2, 0xDC00 | (c & 0x3FF));
  }
  return offset + length;
}

int CUTF16CharEncoding::getEncodedLength(unsigned int c) const {
  int value = static_cast<int>(c);
  if (value < 0 || value > 0x10FFFF) return 0;
  if (value >= 0x10000) return 4;
  return isSurrogate(c) ? 0 : 2;
}

int CUTF16CharEncoding::getCharLength(const unsigned char* buffer, int length, int offset) const {
  unsigned int c;
  int end = decodeChar(&c, buffer, length, offset);
  return end == -1 ? -1 : end - offset;
}

int CUTF16CharEncoding::countChars(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::countChars(*this, buffer, length, offset);
}

int CUTF16CharEncoding::getTerminatedLength(const unsigned char* buffer) const {
  int units = 0;
  while (unitAt(buffer, units * 2) != 0) ++units;
  return units * 2;
}

int CUTF16CharEncoding::getOffsetOfChar(const unsigned char* buffer, int length, int count) const {
  return encodingsteps::getOffsetOfChar(*this, buffer, length, count, 2);
}

int CUTF16CharEncoding::findCharStart(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::findCharStart(*this, buffer, length, offset, 2);
}

int CUTF16CharEncoding::decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                                   int offset) const {
  if (length - offset < 2) return -1;
  unsigned int unit = unitAt(buffer, offset);
  if (isHigh(unit)) {
    if (length - offset < 4) return -1;
    unsigned int low = unitAt(buffer, offset + 2);
    if (!isLow(low)) return -1;
    *c = combine(unit, low);
    return offset + 4;
  }
  if (isLow(unit)) return -1;
  *c = unit;
  return offset + 2;
}

int CUTF16CharEncoding::decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                           int offset) const {
  return encodingsteps::decodeCharSkipping(*this, c, buffer, length, offset, 2);
}

bool CUTF16CharEncoding::canDecodeBackwards() const {
  return true;
}

int CUTF16CharEncoding::findPrevCharStart(const unsigned char* buffer, int, int offset) const {
  for (int pos = offset - 2; pos >= 0; pos -= 2) {
    if (!isLow(unitAt(buffer, pos))) return pos;  // a lone high surrogate too
    if (pos >= 2 && isHigh(unitAt(buffer, pos - 2))) return pos - 2;
  }
  return -1;
}

int CUTF16CharEncoding::decodePrevChar(unsigned int* c, const unsigned char* buffer, int,
                                       int offset) const {
  if (offset < 2) return -1;
  unsigned int unit = unitAt(buffer, offset - 2);
  if (isLow(unit)) {
    if (offset < 4) return -1;
    unsigned int high = unitAt(buffer, offset - 4);
    if (!isHigh(high)) return -1;
    *c = combine(high, unit);
    return offset - 4;
  }
  *c = unit;
  return offset - 2;
}

int CUTF16CharEncoding::decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer,
                                               int length, int offset) const {
  for (int pos = offset - 2; pos >= 0; pos -= 2) {
    unsigned int unit = unitAt(buffer, pos);
    if (!isSurrogate(unit)) {
      *c = unit;
      return pos;
    }
    if (isHigh(unit) && pos + 4 <= length) {
      unsigned int low = unitAt(buffer, pos + 2);
      if (isLow(low)) {
        *c = combine(unit, low);
        return pos;
      }
    }
  }
  return -1;
}

int CUTF16CharEncoding::decodeChars(unsigned int* codePoints, int maxCount, int* count,
                                    const unsigned char* buffer, int length, int offset,
                                    int* offsets) const {
  return encodingsteps::decodeChars(*this, codePoints, maxCount, count, buffer, length, offset,
                                    offsets);
}

int CUTF16CharEncoding::decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                                             const unsigned char* buffer, int length, int offset,
                                             int* offsets) const {
  return encodingsteps::decodeCharsBackwards(*this, codePoints, maxCount, count, buffer, length,
                                             offset, offsets);
}

P<ICharEncoding>& getUTF16Encoding() {
  static char key;
  return getGlobalObject<ICharEncoding>(&key, &createUTF16Encoding);
}

}  // namespace ovra
