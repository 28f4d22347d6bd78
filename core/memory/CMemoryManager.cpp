#include "core/memory/CMemoryManager.h"

#include "core/memory/CCachedMemoryBlock.h"
#include "core/memory/CMemoryBlock.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"

namespace ovra {

namespace {

// Class 30 would need buffers of 2^31 bytes, more than a signed 32-bit capacity holds.
constexpr int32_t kMaxClassCount = 30;

int32_t clampClassCount(int32_t n) {
  return n < 0 ? 0 : (n > kMaxClassCount ? kMaxClassCount : n);
}

}  // namespace

P<CMemoryManager> CMemoryManager::create() {
  return P<CMemoryManager>::adopt(new CMemoryManager(kMaxClassCount));
}

CMemoryManager::CMemoryManager(int32_t n)
    : limit(0xFFFFFFFFu),
      cachedBytes(0),
      classes(new SizeClass[static_cast<size_t>(clampClassCount(n))]),
      classCount(clampClassCount(n)) {
  for (int32_t k = 0; k < classCount; ++k) classes[k].mutex = createMutex();
}

CMemoryManager::~CMemoryManager() {
  trim();
}

P<IMemoryBlock> CMemoryManager::allocate(int32_t n) {
  int32_t k = -1;
  if (n < 1) {
    n = 0;
    k = 0;
  } else {
    for (uint32_t rest = static_cast<uint32_t>(n); rest >= 1; rest >>= 1) ++k;
  }
  if (k >= classCount) return CMemoryBlock::create(n);

  SizeClass& entry = classes[k];
  CCachedMemoryBlock* block = nullptr;
  {
    CMutexLock lock(entry.mutex);
    block = entry.head;
    if (block) {
      block->addRef();
      entry.head = block->getNext();
      block->setNext(nullptr);
      block->setSize(n);
      block->setCache(this);
      cachedBytes.fetch_sub(uint32_t(1) << k);
    }
  }
  if (!block) block = new CCachedMemoryBlock(this, n, k);
  return P<IMemoryBlock>::adopt(block);
}

void CMemoryManager::returnBlock(CCachedMemoryBlock* block) {
  // The block's own reference to this manager goes below; it may have been the last.
  P<CMemoryManager> keepAlive(this);
  const int32_t k = block->getSizeClass();
  SizeClass& entry = classes[k];
  {
    CMutexLock lock(entry.mutex);
    block->setNext(entry.head);
    entry.head = block;
    block->setCache(nullptr);
  }
  const uint32_t added = uint32_t(1) << k;
  if (cachedBytes.fetch_add(added) + added > limit) trim();
}

void CMemoryManager::trim() {
  for (int32_t k = 0; k < classCount; ++k) {
    SizeClass& entry = classes[k];
    uint32_t freed = 0;
    {
      CMutexLock lock(entry.mutex);
      CCachedMemoryBlock* block = entry.head;
      entry.head = nullptr;
      while (block) {
        CCachedMemoryBlock* following = block->getNext();
        freed += uint32_t(1) << k;
        block->destroy();
        block = following;
      }
    }
    cachedBytes.fetch_sub(freed);
  }
}

}  // namespace ovra
