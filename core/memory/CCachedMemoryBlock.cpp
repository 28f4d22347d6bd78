#include "core/memory/CCachedMemoryBlock.h"

#include <cstring>
#include <vector>

#include "core/memory/CMemoryManager.h"
#include "core/object/Cast.h"

namespace ovra {

CCachedMemoryBlock::CCachedMemoryBlock(CMemoryManager* manager, int32_t n, int32_t k)
    : sizeClass(k), cache(manager), next(nullptr), references(1) {
  capacity = int32_t(1) << (k + 1);
  data = new unsigned char[static_cast<size_t>(capacity)];
  size = n;
}

CCachedMemoryBlock::~CCachedMemoryBlock() {
  delete[] data;
}

void CCachedMemoryBlock::addRef() const {
  references.fetch_add(1, std::memory_order_relaxed);
}

void CCachedMemoryBlock::release() const {
  if (references.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0) return;
  CCachedMemoryBlock* self = const_cast<CCachedMemoryBlock*>(this);
  if (CMemoryManager* manager = cache.get()) {
    manager->returnBlock(self);
    return;
  }
  // Only a reference taken and dropped meanwhile can keep a block without a manager.
  references.fetch_add(1, std::memory_order_acq_rel);
  if (references.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0) return;
  references.store(kDestroyingCount, std::memory_order_relaxed);
  destroy();
}

void CCachedMemoryBlock::reallocate(int32_t n) {
  if (n > capacity) {
    P<IMemoryBlock> otherBlock = cache->allocate(n);
    CCachedMemoryBlock* other = castChecked<CCachedMemoryBlock>(otherBlock.get());
    unsigned char* newData = other->data;
    const int32_t newCapacity = other->capacity;
    const int32_t newClass = other->sizeClass;
    other->setBuffer(data, capacity, sizeClass);
    other->size = size;
    if (size > 0) std::memcpy(newData, data, static_cast<size_t>(size));
    setBuffer(newData, newCapacity, newClass);
    // Carries the old buffer back into the free list of its class.
    otherBlock.reset();
  }
  if (n < size) size = n < 0 ? 0 : n;
}

void CCachedMemoryBlock::assign(const void* bytes, int32_t count) {
  if (movesSource(bytes, count)) {
    std::vector<unsigned char> source = copyBytes(bytes, count);
    reserve(count);
    std::memcpy(data, source.data(), static_cast<size_t>(count));
  } else {
    reserve(count);
    if (count > 0) std::memmove(data, bytes, static_cast<size_t>(count));
  }
  size = count;
}

void CCachedMemoryBlock::setBuffer(unsigned char* newData, int32_t newCapacity, int32_t newClass) {
  data = newData;
  capacity = newCapacity;
  sizeClass = newClass;
}

void CCachedMemoryBlock::setCache(CMemoryManager* manager) {
  cache = P<CMemoryManager>(manager);
}

}  // namespace ovra
