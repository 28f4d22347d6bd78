#pragma once

#include <cstdint>

namespace ovra {

// Base64 over the standard alphabet of RFC 4648, without "=" padding: the text of n
// bytes has (8 * n + 5) / 6 characters. The decoder needs no padding and rejects nothing:
// a character outside the alphabet ("=" among them) counts as the value 128, so only text
// that encodeBase64 made decodes to what was encoded. Both hand out buffers from the C
// runtime's heap, which the caller frees with free().
//
//   char* text = encodeBase64("Man", 3);  // "TWFu"
//   unsigned char* bytes; int32_t length;
//   if (decodeBase64(bytes, length, text)) { ...; free(bytes); }
//   free(text);

// A new zero-terminated text of the `count` bytes at `data`; null when count is negative
// or the memory cannot be had.
char* encodeBase64(const void* data, int32_t count);

// Decodes `text` up to its terminating zero (a null text is the empty one): outLength
// becomes (6 * L) / 8 for L characters and out a new buffer of outLength + 1 bytes
// holding them (the extra byte takes the leftover bits of an incomplete group). False,
// with out null and outLength 0, when the memory cannot be had.
bool decodeBase64(unsigned char*& out, int32_t& outLength, const char* text);

}  // namespace ovra
