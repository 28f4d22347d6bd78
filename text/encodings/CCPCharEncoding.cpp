#include "text/encodings/CCPCharEncoding.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/errors/CMethodNotImplementedError.h"
#include "core/registry/CGlobalObjFactory.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CharEncodingSteps.h"
#include "text/String.h"

namespace ovra {

namespace {

[[noreturn]] void throwNoBackwards() {
  throw CMethodNotImplementedError(String(""), nullptr, nullptr);
}

// The bytes of the encoded NUL character, at least one.
int nulLength() {
  char scratch[MB_LEN_MAX];
  int length = std::wctomb(scratch, L'\0');
  return length < 1 ? 1 : length;
}

P<ICharEncoding> createCPEncoding() {
  return P<ICharEncoding>::adopt(new CCPCharEncoding());
}

}  // namespace

int cpEncodedLength(unsigned int c) {
  if (c > 0xFFFF) return 0;
  char scratch[MB_LEN_MAX];
  int length = std::wctomb(scratch, static_cast<wchar_t>(c));
  return length < 1 ? 0 : length;
}

unsigned int CCPCharEncoding::getId() const {
  return kCPEncodingId;
}

const char* CCPCharEncoding::getName() const {
  return "CodePage";
}

int CCPCharEncoding::getMaxCharSize() const {
  return static_cast<int>(MB_CUR_MAX);
}

int CCPCharEncoding::encodeChar(unsigned int c, unsigned char* buffer, int capacity,
                                int offset) const {
  if (c > 0xFFFF) return offset;
  // Always converted aside: the runtime's wctomb takes no bound, and on failure it
  // clears MB_LEN_MAX bytes, which may lie beyond the capacity and must stay untouched.
  char scratch[MB_LEN_MAX];
  int length = std::wctomb(scratch, static_cast<wchar_t>(c));
  if (length < 1 || length > capacity - offset) return offset;
  std::memcpy(buffer + offset, scratch, length);
  return offset + length;
}

int CCPCharEncoding::getEncodedLength(unsigned int c) const {
  return cpEncodedLength(c);
}

int CCPCharEncoding::getCharLength(const unsigned char* buffer, int length, int offset) const {
  unsigned int c;
  int end = decodeChar(&c, buffer, length, offset);
  return end == -1 ? -1 : end - offset;
}

int CCPCharEncoding::countChars(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::countChars(*this, buffer, length, offset);
}

int CCPCharEncoding::getTerminatedLength(const unsigned char* buffer) const {
  return encodingsteps::getTerminatedLength8(buffer);
}

int CCPCharEncoding::getOffsetOfChar(const unsigned char* buffer, int length, int count) const {
  return encodingsteps::getOffsetOfChar(*this, buffer, length, count, 1);
}

int CCPCharEncoding::findCharStart(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::findCharStart(*this, buffer, length, offset, 1);
}

int CCPCharEncoding::decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                                int offset) const {
  // mbtowc answers 0 for an empty run as for the NUL character.
  int left = length - offset;
  if (left < 1) return -1;
  wchar_t unit;
  int used = std::mbtowc(&unit, reinterpret_cast<const char*>(buffer + offset), left);
  if (used < 0) return -1;
  if (used == 0) {
    used = nulLength();
    if (left < used) return -1;
    *c = 0;
    return offset + used;
  }
  *c = static_cast<unsigned int>(static_cast<unsigned short>(unit));
  return offset + used;
}

int CCPCharEncoding::decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                        int offset) const {
  return encodingsteps::decodeCharSkipping(*this, c, buffer, length, offset, 1);
}

bool CCPCharEncoding::canDecodeBackwards() const {
  return false;
}

int CCPCharEncoding::findPrevCharStart(const unsigned char*, int, int) const {
  throwNoBackwards();
}

int CCPCharEncoding::decodePrevChar(unsigned int*, const unsigned char*, int, int) const {
  throwNoBackwards();
}

int CCPCharEncoding::decodePrevCharSkipping(unsigned int*, const unsigned char*, int, int) const {
  throwNoBackwards();
}

int CCPCharEncoding::decodeChars(unsigned int* codePoints, int maxCount, int* count,
                                 const unsigned char* buffer, int length, int offset,
                                 int* offsets) const {
  return encodingsteps::decodeChars(*this, codePoints, maxCount, count, buffer, length, offset,
                                    offsets);
}

int CCPCharEncoding::decodeCharsBackwards(unsigned int*, int, int*, const unsigned char*, int, int,
                                          int*) const {
  throwNoBackwards();
}

P<ICharEncoding>& getCPEncoding() {
  static char key;
  return getGlobalObject<ICharEncoding>(&key, &createCPEncoding);
}

}  // namespace ovra
