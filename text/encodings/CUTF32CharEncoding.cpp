#include "text/encodings/CUTF32CharEncoding.h"

#include <cstdint>
#include <cstring>

#include "core/registry/CGlobalObjFactory.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CharEncodingSteps.h"

namespace ovra {

namespace {

unsigned int unitAt(const unsigned char* buffer, int offset) {
  uint32_t unit;
  std::memcpy(&unit, buffer + offset, sizeof unit);
  return unit;
}

P<ICharEncoding> createUTF32Encoding() {
  return P<ICharEncoding>::adopt(new CUTF32CharEncoding());
}

}  // namespace

unsigned int CUTF32CharEncoding::getId() const {
  return kUTF32EncodingId;
}

const char* CUTF32CharEncoding::getName() const {
  return "UTF-32";
}

int CUTF32CharEncoding::getMaxCharSize() const {
  return 4;
}

int CUTF32CharEncoding::encodeChar(unsigned int c, unsigned char* buffer, int capacity,
                                   int offset) const {
  if (capacity - offset < 4) return offset;
  uint32_t unit = c;
  std::memcpy(buffer + offset, &unit, sizeof unit);
  return offset + 4;
}

int CUTF32CharEncoding::getEncodedLength(unsigned int) const {
  return 4;
}

int CUTF32CharEncoding::getCharLength(const unsigned char*, int length, int offset) const {
  return length - offset >= 4 ? 4 : -1;
}

int CUTF32CharEncoding::countChars(const unsigned char*, int length, int offset) const {
  return (length - offset) / 4;
}

int CUTF32CharEncoding::getTerminatedLength(const unsigned char* buffer) const {
  int units = 0;
  while (unitAt(buffer, units * 4) != 0) ++units;
  return units * 4;
}

int CUTF32CharEncoding::getOffsetOfChar(const unsigned char*, int length, int count) const {
  return count * 4 <= length ? count * 4 : -1;
}

int CUTF32CharEncoding::findCharStart(const unsigned char*, int length, int offset) const {
  return length - offset >= 4 ? offset : -1;
}

int CUTF32CharEncoding::decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                                   int offset) const {
  return decodeCharSkipping(c, buffer, length, offset);
}

int CUTF32CharEncoding::decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                           int offset) const {
  if (length - offset < 4) return -1;
  *c = unitAt(buffer, offset);
  return offset + 4;
}

bool CUTF32CharEncoding::canDecodeBackwards() const {
  return true;
}

int CUTF32CharEncoding::findPrevCharStart(const unsigned char*, int, int offset) const {
  return offset < 4 ? -1 : offset - 4;
}

int CUTF32CharEncoding::decodePrevChar(unsigned int* c, const unsigned char* buffer, int length,
                                       int offset) const {
  return decodePrevCharSkipping(c, buffer, length, offset);
}

int CUTF32CharEncoding::decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer, int,
                                               int offset) const {
  if (offset < 4) return -1;
  *c = unitAt(buffer, offset - 4);
  return offset - 4;
}

int CUTF32CharEncoding::decodeChars(unsigned int* codePoints, int maxCount, int* count,
                                    const unsigned char* buffer, int length, int offset,
                                    int* offsets) const {
  return encodingsteps::decodeChars(*this, codePoints, maxCount, count, buffer, length, offset,
                                    offsets);
}

int CUTF32CharEncoding::decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                                             const unsigned char* buffer, int length, int offset,
                                             int* offsets) const {
  return encodingsteps::decodeCharsBackwards(*this, codePoints, maxCount, count, buffer, length,
                                             offset, offsets);
}

P<ICharEncoding>& getUTF32Encoding() {
  static char key;
  return getGlobalObject<ICharEncoding>(&key, &createUTF32Encoding);
}

}  // namespace ovra
