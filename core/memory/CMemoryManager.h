#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"

namespace ovra {

class CCachedMemoryBlock;

// A memory manager that sorts requests into power-of-two size classes (class k holds
// the sizes 2^k to 2^(k+1) - 1) and keeps, per class, a free list of the blocks that
// were released, each list under a mutex of its own. Requests of a class above the
// last go to plain, uncached blocks. Cached blocks are freed by trim() and when the
// manager goes; a block in use keeps its manager alive.
//
//   P<CMemoryManager> memory = CMemoryManager::create();
//   P<IMemoryBlock> a = memory->allocate(5);  // class 2, capacity 8
//   a = nullptr;                              // cached
//   P<IMemoryBlock> b = memory->allocate(7);  // the same block again, size 7
class CMemoryManager : public CObject, public virtual IMemoryManager {
public:
  // 30 classes: sizes up to 2^30 - 1 bytes are cached.
  static P<CMemoryManager> create();

  // Classes 0 to classCount - 1; at most 30, since class k's buffers hold 2^(k+1) bytes.
  explicit CMemoryManager(int32_t classCount);
  ~CMemoryManager() override;
  CMemoryManager(const CMemoryManager&) = delete;
  CMemoryManager& operator=(const CMemoryManager&) = delete;

  // A request below 1 byte gives an empty block of class 0.
  P<IMemoryBlock> allocate(int32_t size) override;
  void trim() override;
  uint32_t getCachedBytes() const override { return cachedBytes.load(); }

  // Takes back a block whose last reference went.
  void returnBlock(CCachedMemoryBlock* block);

private:
  struct SizeClass {
    P<IMutex> mutex;
    CCachedMemoryBlock* head = nullptr;
  };

  // Above this cached total a returned block trims the cache; the manager never lowers
  // it, so trimming happens on request and at destruction.
  uint32_t limit;
  std::atomic<uint32_t> cachedBytes;
  std::unique_ptr<SizeClass[]> classes;
  int32_t classCount;
};

}  // namespace ovra
