#include "text/unicode/CUnicodeTables.h"

#include <cstdlib>
#include <cstring>

namespace ovra {

// Zero-initialised before any dynamic initialiser runs, so lookups made before the
// start-up unpack see empty tables rather than garbage.
int CUnicodeTables::charCount = 0;
int16_t* CUnicodeTables::deltaData = nullptr;
const int16_t** CUnicodeTables::lowerPageTable = nullptr;
const int16_t** CUnicodeTables::upperPageTable = nullptr;

namespace {

const int kBlockSize = 512;

// Unpacks one run-length-packed array of `width`-byte values (1 or 2) into a new
// zeroed array of `expected` + 1 elements of `outSize` bytes. Returns null unless the
// runs add up to exactly `expected` values.
void* unpackArray(const unsigned char* packed, int packedLength, int width, int expected,
                  int outSize) {
  if (expected < 0 || packedLength < 0) return nullptr;
  void* out = std::calloc(static_cast<size_t>(expected) + 1, static_cast<size_t>(outSize));
  if (!out) return nullptr;
  int read = 0;
  int written = 0;
  while (read < packedLength) {
    if (written >= expected) break;
    int first = packed[read];
    int run;
    if (first < 0x80) {
      run = 1;
    } else if (first >= 0xC0) {
      run = (first & 0x3F) + 1;
      read += 1;
    } else {
      if (read + 2 > packedLength) break;
      run = (((first & 0x3F) << 8) | packed[read + 1]) + 65;
      read += 2;
    }
    if (read + width > packedLength) break;
    if (run > expected - written) break;
    unsigned int value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | packed[read + i];
    read += width;
    if (outSize == 1) {
      std::memset(static_cast<unsigned char*>(out) + written, static_cast<int>(value & 0xFF),
                  static_cast<size_t>(run));
    } else {
      uint16_t* units = static_cast<uint16_t*>(out) + written;
      for (int i = 0; i < run; ++i) units[i] = static_cast<uint16_t>(value);
    }
    written += run;
  }
  if (read < packedLength || written != expected) {
    std::free(out);
    return nullptr;
  }
  return out;
}

}  // namespace

bool CUnicodeTables::unpack(int newCharCount, const unsigned char* deltas, int deltasLength,
                            const unsigned char* lowerPages, int lowerPagesLength,
                            const unsigned char* upperPages, int upperPagesLength, int blockCount) {
  clear();
  if (newCharCount <= 0 || blockCount <= 0) return false;
  const int pageCount = (newCharCount + kBlockSize - 1) / kBlockSize;
  const int deltaCount = blockCount * kBlockSize;

  int16_t* data = static_cast<int16_t*>(unpackArray(deltas, deltasLength, 2, deltaCount, 2));
  unsigned char* lower =
      static_cast<unsigned char*>(unpackArray(lowerPages, lowerPagesLength, 1, pageCount, 1));
  unsigned char* upper =
      static_cast<unsigned char*>(unpackArray(upperPages, upperPagesLength, 1, pageCount, 1));
  bool ok = data && lower && upper;
  // A page index naming a block that is not there would make lookups read past the data.
  for (int p = 0; ok && p < pageCount; ++p) ok = lower[p] < blockCount && upper[p] < blockCount;
  const int16_t** lowerTable = nullptr;
  const int16_t** upperTable = nullptr;
  if (ok) {
    lowerTable = static_cast<const int16_t**>(std::malloc(sizeof(int16_t*) * pageCount));
    upperTable = static_cast<const int16_t**>(std::malloc(sizeof(int16_t*) * pageCount));
    ok = lowerTable && upperTable;
  }
  if (!ok) {
    std::free(data);
    std::free(lower);
    std::free(upper);
    std::free(lowerTable);
    std::free(upperTable);
    return false;
  }

  // The packed values are 15-bit two's complement numbers.
  for (int i = 0; i < deltaCount; ++i) {
    data[i] = static_cast<int16_t>(static_cast<int16_t>(static_cast<uint16_t>(data[i]) << 1) >> 1);
  }
  for (int p = 0; p < pageCount; ++p) {
    lowerTable[p] = data + lower[p] * kBlockSize;
    upperTable[p] = data + upper[p] * kBlockSize;
  }
  std::free(lower);
  std::free(upper);
  deltaData = data;
  lowerPageTable = lowerTable;
  upperPageTable = upperTable;
  charCount = newCharCount;
  return true;
}

void CUnicodeTables::clear() {
  charCount = 0;
  std::free(lowerPageTable);
  std::free(upperPageTable);
  std::free(deltaData);
  lowerPageTable = nullptr;
  upperPageTable = nullptr;
  deltaData = nullptr;
}

}  // namespace ovra
