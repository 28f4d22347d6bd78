#pragma once

#include "text/encodings/ICharEncoding.h"

namespace ovra {
namespace encodingsteps {

// The walks that several encodings share, built on an encoding's strict decodeChar,
// getCharLength, findCharStart and skipping decoders. `unit` is the encoding's unit size
// in bytes: the step by which undecodable bytes are passed over.

// Counts characters from `offset`, passing over bytes that do not decode.
int countChars(const ICharEncoding& encoding, const unsigned char* buffer, int length, int offset);
// The offset behind `count` characters from 0, retrying one unit further where a
// character does not decode; -1 when fewer decode.
int getOffsetOfChar(const ICharEncoding& encoding, const unsigned char* buffer, int length,
                    int count, int unit);
// The first offset at or after `offset` where strict decoding succeeds; -1 when none.
int findCharStart(const ICharEncoding& encoding, const unsigned char* buffer, int length,
                  int offset, int unit);
// Strict decoding at `offset` and then at each following unit.
int decodeCharSkipping(const ICharEncoding& encoding, unsigned int* c, const unsigned char* buffer,
                       int length, int offset, int unit);
// Runs of decodeCharSkipping and decodePrevCharSkipping.
int decodeChars(const ICharEncoding& encoding, unsigned int* codePoints, int maxCount, int* count,
                const unsigned char* buffer, int length, int offset, int* offsets);
int decodeCharsBackwards(const ICharEncoding& encoding, unsigned int* codePoints, int maxCount,
                         int* count, const unsigned char* buffer, int length, int offset,
                         int* offsets);
// Bytes before the first zero byte.
int getTerminatedLength8(const unsigned char* buffer);

}  // namespace encodingsteps
}  // namespace ovra
