#pragma once

#include <cstdint>

#include "text/String.h"

namespace ovra {

class IMemoryBlock;

// Bytes as hexadecimal text and back, two digits per byte, high half first.
//
//   String hex = bytesToHex(bytes, 3);   // "009fab"
//   hexToBytes(hex, block.get(), 0);     // the three bytes again

// Lower-case digits; a negative count throws CInvalidArgError.
String bytesToHex(const unsigned char* data, int32_t count);

// Sets the block's size to `offset` plus the number of digit pairs and writes the bytes
// from `offset` on; a last digit without a partner is ignored. Letter case does not
// matter. A pair that holds anything but hex digits throws CParseError "Error parsing
// hex data.", with the block resized and the pairs before it written. A negative offset,
// or one that puts the end past INT32_MAX, throws CInvalidArgError and leaves the block.
void hexToBytes(const String& hex, IMemoryBlock* block, int32_t offset);

}  // namespace ovra
