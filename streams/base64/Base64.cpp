#include "streams/base64/Base64.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ovra {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What every character outside the alphabet decodes as.
constexpr unsigned char kNotInAlphabet = 128;

struct DecodeTable {
  unsigned char values[256];

  DecodeTable() {
    std::memset(values, kNotInAlphabet, sizeof values);
    for (unsigned char i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  }
};

unsigned char valueOf(char c) {
  static const DecodeTable table;
  return table.values[static_cast<unsigned char>(c)];
}

// Bytes are computed in 8 bits: the higher bits of the formulas drop.
unsigned char low8(unsigned value) {
  return static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

char* encodeBase64(const void* data, int32_t count) {
  if (count < 0) return nullptr;
  const int64_t length = (8 * static_cast<int64_t>(count) + 5) / 6;
  if (length >= std::numeric_limits<int32_t>::max()) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!text) return nullptr;

  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  char* to = text;
  int32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    *to++ = kAlphabet[b0 >> 2];
    *to++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *to++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *to++ = kAlphabet[b2 & 63];
  }
  if (count - i == 1) {
    const unsigned b0 = bytes[i];
    *to++ = kAlphabet[b0 >> 2];
    *to++ = kAlphabet[(b0 & 3) << 4];
  } else if (count - i == 2) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1];
    *to++ = kAlphabet[b0 >> 2];
    *to++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *to++ = kAlphabet[(b1 & 15) << 2];
  }
  *to = '\0';
  return text;
}

bool decodeBase64(unsigned char*& out, int32_t& outLength, const char* text) {
  out = nullptr;
  outLength = 0;
  const size_t characters = text ? std::strlen(text) : 0;
  const uint64_t length = 6 * static_cast<uint64_t>(characters) / 8;
  if (length >= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!bytes) return false;

  unsigned char* to = bytes;
  size_t i = 0;
  for (; i + 4 <= characters; i += 4) {
    const unsigned p = valueOf(text[i]), q = valueOf(text[i + 1]);
    const unsigned r = valueOf(text[i + 2]), s = valueOf(text[i + 3]);
    *to++ = low8((p << 2) | (q >> 4));
    *to++ = low8((q << 4) | (r >> 2));
    *to++ = low8((r << 6) | s);
  }
  // The last byte of an incomplete group carries only leftover bits: it lands in the
  // extra byte at index outLength and is not counted.
  const size_t left = characters - i;
  if (left >= 1) {
    const unsigned p = valueOf(text[i]);
    if (left == 1) {
      *to++ = low8(p << 2);
    } else {
      const unsigned q = valueOf(text[i + 1]);
      *to++ = low8((p << 2) | (q >> 4));
      if (left == 2) {
        *to++ = low8(q << 4);
      } else {
        const unsigned r = valueOf(text[i + 2]);
        *to++ = low8((q << 4) | (r >> 2));
        *to++ = low8(r << 6);
      }
    }
  }
  out = bytes;
  outLength = static_cast<int32_t>(length);
  return true;
}

}  // namespace ovra
