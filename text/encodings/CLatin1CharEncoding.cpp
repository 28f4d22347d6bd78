#include "text/encodings/CLatin1CharEncoding.h"

#include "core/registry/CGlobalObjFactory.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CharEncodingSteps.h"

namespace ovra {

namespace {

P<ICharEncoding> createLatin1Encoding() {
  return P<ICharEncoding>::adopt(new CLatin1CharEncoding());
}

}  // namespace

unsigned int CLatin1CharEncoding::getId() const {
  return kLatin1EncodingId;
}

const char* CLatin1CharEncoding::getName() const {
  return "Latin-1";
}

int CLatin1CharEncoding::getMaxCharSize() const {
  return 1;
}

int CLatin1CharEncoding::encodeChar(unsigned int c, unsigned char* buffer, int capacity,
                                    int offset) const {
  if (capacity - offset < 1) return offset;
  buffer[offset] = c < 256 ? static_cast<unsigned char>(c) : '?';
  return offset + 1;
}

// Every code point is representable: those above U+00FF as "?".
int CLatin1CharEncoding::getEncodedLength(unsigned int) const {
  return 1;
}

int CLatin1CharEncoding::getCharLength(const unsigned char*, int length, int offset) const {
  return offset < length ? 1 : -1;
}

int CLatin1CharEncoding::countChars(const unsigned char*, int length, int offset) const {
  return length - offset;
}

int CLatin1CharEncoding::getTerminatedLength(const unsigned char* buffer) const {
  return encodingsteps::getTerminatedLength8(buffer);
}

int CLatin1CharEncoding::getOffsetOfChar(const unsigned char*, int length, int count) const {
  return count <= length ? count : -1;
}

int CLatin1CharEncoding::findCharStart(const unsigned char*, int length, int offset) const {
  return offset < length ? offset : -1;
}

int CLatin1CharEncoding::decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                                    int offset) const {
  return decodeCharSkipping(c, buffer, length, offset);
}

int CLatin1CharEncoding::decodeCharSkipping(unsigned int* c, const unsigned char* buffer,
                                            int length, int offset) const {
  if (offset >= length) return -1;
  *c = buffer[offset];
  return offset + 1;
}

bool CLatin1CharEncoding::canDecodeBackwards() const {
  return true;
}

int CLatin1CharEncoding::findPrevCharStart(const unsigned char*, int, int offset) const {
  return offset < 1 ? -1 : offset - 1;
}

int CLatin1CharEncoding::decodePrevChar(unsigned int* c, const unsigned char* buffer, int length,
                                        int offset) const {
  return decodePrevCharSkipping(c, buffer, length, offset);
}

int CLatin1CharEncoding::decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer, int,
                                                int offset) const {
  if (offset < 1) return -1;
  *c = buffer[offset - 1];
  return offset - 1;
}

int CLatin1CharEncoding::decodeChars(unsigned int* codePoints, int maxCount, int* count,
                                     const unsigned char* buffer, int length, int offset,
                                     int* offsets) const {
  return encodingsteps::decodeChars(*this, codePoints, maxCount, count, buffer, length, offset,
                                    offsets);
}

int CLatin1CharEncoding::decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                                              const unsigned char* buffer, int length, int offset,
                                              int* offsets) const {
  return encodingsteps::decodeCharsBackwards(*this, codePoints, maxCount, count, buffer, length,
                                             offset, offsets);
}

P<ICharEncoding>& getLatin1Encoding() {
  static char key;
  return getGlobalObject<ICharEncoding>(&key, &createLatin1Encoding);
}

}  // namespace ovra
