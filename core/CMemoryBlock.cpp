#include "core/CMemoryBlock.h"

#include <cstring>
#include <vector>

namespace ovra {

CMemoryBlock::CMemoryBlock(int32_t n, const void* bytes) {
  if (n == 0) return;
  setSize(n);
  if (bytes) std::memcpy(data, bytes, static_cast<size_t>(n));
}

CMemoryBlock::~CMemoryBlock() {
  delete[] data;
}

P<CMemoryBlock> CMemoryBlock::create(int32_t n) {
  return P<CMemoryBlock>::adopt(new CMemoryBlock(n, nullptr));
}

void CMemoryBlock::reallocate(int32_t n) {
  // Allocated before anything changes, so that a failure leaves the block as it was.
  unsigned char* fresh = n > 0 ? new unsigned char[static_cast<size_t>(n)] : nullptr;
  if (n < size) size = n < 0 ? 0 : n;
  if (size > 0) std::memcpy(fresh, data, static_cast<size_t>(size));
  delete[] data;
  data = fresh;
  capacity = n > 0 ? n : 0;
}

void CMemoryBlock::assign(const void* bytes, int32_t count) {
  if (movesSource(bytes, count)) {
    std::vector<unsigned char> source = copyBytes(bytes, count);
    setSize(count);
    std::memcpy(data, source.data(), static_cast<size_t>(count));
    return;
  }
  setSize(count);
  if (count > 0) std::memmove(data, bytes, static_cast<size_t>(count));
}

}  // namespace ovra
