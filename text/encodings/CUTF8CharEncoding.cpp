#include "text/encodings/CUTF8CharEncoding.h"

#include "core/registry/CGlobalObjFactory.h"
#include "text/encodings/CharEncodings.h"
#include "text/encodings/CharEncodingSteps.h"

namespace ovra {

namespace {

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// A lead byte of a multi-byte sequence (11xxxxxx, including the invalid 11111xxx).
bool isMultiByteLead(unsigned char b) {
  return (b & 0xC0) == 0xC0;
}

P<ICharEncoding> createUTF8Encoding() {
  return P<ICharEncoding>::adopt(new CUTF8CharEncoding());
}

}  // namespace

int utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return -1;
}

int utf8EncodeChar(unsigned int c, unsigned char* buffer, int capacity, int offset) {
  int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : c <= 0x10FFFF ? 4 : 0;
  if (length == 0 || capacity - offset < length) return offset;
  unsigned char* out = buffer + offset;
  switch (length) {
    case 1: out[0] = static_cast<unsigned char>(c); break;
    case 2:
      out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
      out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      break;
  }
  return offset + length;
}

int utf8DecodeChar(unsigned int* c, const unsigned char* buffer, int length, int offset) {
  if (length - offset < 1) return -1;
  unsigned char lead = buffer[offset];
  int size = utf8SequenceLength(lead);
  if (size == -1 || length - offset < size) return -1;
  if (size == 1) {
    *c = lead;
    return offset + 1;
  }
  unsigned int value = lead & (0x7Fu >> size);
  for (int i = 1; i < size; ++i) {
    unsigned char b = buffer[offset + i];
    if (!isContinuation(b)) return -1;
    value = (value << 6) | (b & 0x3Fu);
  }
  // No overlong forms; four bytes end at U+10FFFF.
  static const unsigned int kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[size] || value > 0x10FFFF) return -1;
  *c = value;
  return offset + size;
}

unsigned int CUTF8CharEncoding::getId() const {
  return kUTF8EncodingId;
}

const char* CUTF8CharEncoding::getName() const {
  return "UTF-8";
}

int CUTF8CharEncoding::getMaxCharSize() const {
  return 4;
}

int CUTF8CharEncoding::encodeChar(unsigned int c, unsigned char* buffer, int capacity,
                                  int offset) const {
  return utf8EncodeChar(c, buffer, capacity, offset);
}

int CUTF8CharEncoding::getEncodedLength(unsigned int c) const {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : c <= 0x10FFFF ? 4 : 0;
}

int CUTF8CharEncoding::getCharLength(const unsigned char* buffer, int length, int offset) const {
  unsigned int c;
  int end = utf8DecodeChar(&c, buffer, length, offset);
  return end == -1 ? -1 : end - offset;
}

int CUTF8CharEncoding::countChars(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::countChars(*this, buffer, length, offset);
}

int CUTF8CharEncoding::getTerminatedLength(const unsigned char* buffer) const {
  return encodingsteps::getTerminatedLength8(buffer);
}

int CUTF8CharEncoding::getOffsetOfChar(const unsigned char* buffer, int length, int count) const {
  return encodingsteps::getOffsetOfChar(*this, buffer, length, count, 1);
}

int CUTF8CharEncoding::findCharStart(const unsigned char* buffer, int length, int offset) const {
  return encodingsteps::findCharStart(*this, buffer, length, offset, 1);
}

int CUTF8CharEncoding::decodeChar(unsigned int* c, const unsigned char* buffer, int length,
                                  int offset) const {
  return utf8DecodeChar(c, buffer, length, offset);
}

int CUTF8CharEncoding::decodeCharSkipping(unsigned int* c, const unsigned char* buffer, int length,
                                          int offset) const {
  return encodingsteps::decodeCharSkipping(*this, c, buffer, length, offset, 1);
}

bool CUTF8CharEncoding::canDecodeBackwards() const {
  return true;
}

int CUTF8CharEncoding::findPrevCharStart(const unsigned char* buffer, int, int offset) const {
  unsigned int c;
  for (int pos = offset - 1; pos >= 0; --pos) {
    unsigned char b = buffer[pos];
    if (b < 0x80) return pos;
    if (isMultiByteLead(b) && utf8DecodeChar(&c, buffer, offset, pos) != -1) return pos;
  }
  return -1;
}

int CUTF8CharEncoding::decodePrevChar(unsigned int* c, const unsigned char* buffer, int,
                                      int offset) const {
  for (int pos = offset - 1; pos >= 0; --pos) {
    unsigned char b = buffer[pos];
    if (isContinuation(b)) continue;
    if (b < 0x80) {
      *c = b;
      return pos;
    }
    return utf8DecodeChar(c, buffer, offset, pos) == offset ? pos : -1;
  }
  return -1;
}

int CUTF8CharEncoding::decodePrevCharSkipping(unsigned int* c, const unsigned char* buffer, int,
                                              int offset) const {
  for (int pos = offset - 1; pos >= 0; --pos) {
    unsigned char b = buffer[pos];
    if (b < 0x80) {
      *c = b;
      return pos;
    }
    // The character need not end at the offset: bytes after it are passed over.
    if (isMultiByteLead(b) && utf8DecodeChar(c, buffer, offset, pos) != -1) return pos;
  }
  return -1;
}

int CUTF8CharEncoding::decodeChars(unsigned int* codePoints, int maxCount, int* count,
                                   const unsigned char* buffer, int length, int offset,
                                   int* offsets) const {
  return encodingsteps::decodeChars(*this, codePoints, maxCount, count, buffer, length, offset,
                                    offsets);
}

int CUTF8CharEncoding::decodeCharsBackwards(unsigned int* codePoints, int maxCount, int* count,
                                            const unsigned char* buffer, int length, int offset,
                                            int* offsets) const {
  return encodingsteps::decodeCharsBackwards(*this, codePoints, maxCount, count, buffer, length,
                                             offset, offsets);
}

P<ICharEncoding>& getUTF8Encoding() {
  static char key;
  return getGlobalObject<ICharEncoding>(&key, &createUTF8Encoding);
}

}  // namespace ovra
