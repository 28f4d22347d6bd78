#include "core/memory/CMemoryBlock.h"

#include <cstring>
#include <vector>

namespace ovra {

CMemoryBlock::CMemoryBlock(int32_t n, const void* bytes) : owns(true) {
  if (n == 0) return;
  setSize(n);
  if (bytes) std::memcpy(data, bytes, static_cast<size_t>(n));
}

CMemoryBlock::CMemoryBlock(const void* bytes, int32_t n, IBase* owner) : owner(owner), owns(false) {
  // Never written through while borrowed: makeWritable copies first.
  data = static_cast<unsigned char*>(const_cast<void*>(bytes));
  capacity = n > 0 ? n : 0;
  size = capacity;
}

CMemoryBlock::~CMemoryBlock() {
  if (owns) delete[] data;
}

P<CMemoryBlock> CMemoryBlock::create(int32_t n) {
  return P<CMemoryBlock>::adopt(new CMemoryBlock(n, nullptr));
}

P<CMemoryBlock> CMemoryBlock::attach(const void* bytes, int32_t n, IBase* owner) {
  return P<CMemoryBlock>::adopt(new CMemoryBlock(bytes, n, owner));
}

void CMemoryBlock::makeWritable() {
  if (!owns) reallocate(capacity);
}

void CMemoryBlock::reallocate(int32_t n) {
  // Allocated before anything changes, so that a failure leaves the block as it was.
  unsigned char* fresh = n > 0 ? new unsigned char[static_cast<size_t>(n)] : nullptr;
  if (n < size) size = n < 0 ? 0 : n;
  if (size > 0) std::memcpy(fresh, data, static_cast<size_t>(size));
  if (owns) delete[] data;
  data = fresh;
  capacity = n > 0 ? n : 0;
  owns = true;
  owner.reset();
}

void CMemoryBlock::assign(const void* bytes, int32_t count) {
  // A borrowed buffer is replaced before the write, so bytes read from it go first.
  if (count > 0 && (movesSource(bytes, count) || (!owns && pointsIntoBuffer(bytes)))) {
    std::vector<unsigned char> source = copyBytes(bytes, count);
    makeWritable();
    setSize(count);
    std::memcpy(data, source.data(), static_cast<size_t>(count));
    return;
  }
  makeWritable();
  setSize(count);
  if (count > 0) std::memmove(data, bytes, static_cast<size_t>(count));
}

}  // namespace ovra
