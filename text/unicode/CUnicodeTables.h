#pragma once

#include <cstdint>

namespace ovra {

// The process-wide simple case mappings of Unicode 4.0 (one code point to one code
// point), which every case conversion and case-insensitive comparison goes through.
// A static initialiser unpacks them once at load and an exit-time function clears them;
// in between they are read without locks. Until then, and after a failed unpack, every
// code point maps to itself.
//
//   CUnicodeTables::unpack(count, deltas, deltasLength, lower, lowerLength,
//                          upper, upperLength, blocks);
//   unsigned int a = CUnicodeTables::toLower(0x41);  // 0x61
class CUnicodeTables {
public:
  CUnicodeTables() = delete;

  // Builds the tables from run-length-packed arrays: the deltas (blockCount x 512 of
  // them) and the lower- and upper-case page indexes (one block number per page of
  // 512 code points below charCount). Returns false, leaving the tables cleared, when
  // an array does not unpack to exactly its expected count.
  static bool unpack(int charCount, const unsigned char* deltas, int deltasLength,
                     const unsigned char* lowerPages, int lowerPagesLength,
                     const unsigned char* upperPages, int upperPagesLength, int blockCount);

  // Frees the tables; every code point maps to itself afterwards.
  static void clear();

  // Code points covered by the mappings; 0 while the tables are not built.
  static int getCharCount() { return charCount; }

  static unsigned int toLower(unsigned int c) { return map(lowerPageTable, c); }
  static unsigned int toUpper(unsigned int c) { return map(upperPageTable, c); }

private:
  static unsigned int map(const int16_t* const* pages, unsigned int c) {
    // Unsigned, so that a negative value fails the same range test as a large one.
    if (c >= static_cast<unsigned int>(charCount)) return c;
    return c + static_cast<unsigned int>(static_cast<int>(pages[c >> 9][c & 0x1FF]));
  }

  static int charCount;
  static int16_t* deltaData;
  static const int16_t** lowerPageTable;
  static const int16_t** upperPageTable;
};

}  // namespace ovra
