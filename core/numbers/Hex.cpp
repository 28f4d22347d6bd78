#include "core/numbers/Hex.h"

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CParseError.h"
#include "core/memory/IMemoryBlock.h"

namespace ovra {

namespace {

char hexDigit(unsigned int value) {
  return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
}

// The value of a hex digit, -1 for any other character.
int hexValue(unsigned int c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
  return -1;
}

}  // namespace

String bytesToHex(const unsigned char* data, int32_t count) {
  if (count < 0) {
    throw CInvalidArgError(String("negative byte count"), String("bytesToHex"), nullptr, nullptr);
  }
  // 2 * INT32_MAX + 1 still fits the unsigned size.
  const size_t bytes = static_cast<size_t>(count);
  char* buffer = new char[2 * bytes + 1];
  for (size_t i = 0; i < bytes; ++i) {
    buffer[2 * i] = hexDigit(data[i] >> 4);
    buffer[2 * i + 1] = hexDigit(data[i] & 0x0F);
  }
  buffer[2 * bytes] = '\0';
  return String::adopt(buffer);
}

void hexToBytes(const String& hex, IMemoryBlock* block, int32_t offset) {
  const int32_t pairs = hex->length() / 2;
  // The bytes go to data + offset: a negative offset, or a size past the signed range,
  // would write outside the block.
  if (offset < 0 || offset > INT32_MAX - pairs) {
    throw CInvalidArgError(String("offset outside the block's size range"), String("hexToBytes"),
                           nullptr, nullptr);
  }
  block->setSize(offset + pairs);
  if (pairs == 0) return;
  block->makeWritable();
  unsigned char* out = block->getData() + offset;
  IString::Position pos;
  for (int32_t i = 0; i < pairs; ++i) {
    const int high = hexValue(hex->nextChar(pos));
    const int low = hexValue(hex->nextChar(pos));
    if (high < 0 || low < 0) throw CParseError(String("Error parsing hex data."));
    out[i] = static_cast<unsigned char>(16 * high + low);
  }
}

}  // namespace ovra
