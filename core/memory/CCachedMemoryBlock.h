#pragma once

#include <atomic>
#include <cstdint>

#include "core/memory/CMemoryBlockBase.h"
#include "core/object/P.h"

namespace ovra {

class CMemoryManager;

// A block of a memory manager: its buffer holds 2^(k+1) bytes for its size class k, so
// it serves every size from 2^k to 2^(k+1) - 1. When its last reference goes it does not
// destroy itself but returns to its manager's free list, with a count of 0, to be handed
// out again. In use it holds a reference to its manager; in the free list it holds none.
class CCachedMemoryBlock : public CMemoryBlockBase {
public:
  // Allocates the 2^(k+1) bytes of class k; the size is `size`.
  CCachedMemoryBlock(CMemoryManager* cache, int32_t size, int32_t sizeClass);
  ~CCachedMemoryBlock() override;

  void addRef() const override;
  // The last release hands the block back to its manager; a block without a manager
  // destroys itself.
  void release() const override;

  // Grows into a block of the larger class: the two blocks swap buffers and the old
  // buffer goes back to the cache. A size the manager does not cache throws CCastError.
  void reallocate(int32_t capacity) override;
  void assign(const void* bytes, int32_t count) override;
  // The buffer always belongs to the block.
  void makeWritable() override {}

  // Replaces the buffer and its class without copying or freeing anything.
  virtual void setBuffer(unsigned char* data, int32_t capacity, int32_t sizeClass);

  // For the manager.
  int32_t getSizeClass() const { return sizeClass; }
  CCachedMemoryBlock* getNext() const { return next; }
  void setNext(CCachedMemoryBlock* block) { next = block; }
  void setCache(CMemoryManager* manager);

private:
  int32_t sizeClass;
  P<CMemoryManager> cache;
  CCachedMemoryBlock* next;
  // CReferencable's count cannot reach 0 without destroying the object, and a cached
  // block lives on at 0 in the free list: the block counts its references itself.
  mutable std::atomic<int32_t> references;
};

}  // namespace ovra
