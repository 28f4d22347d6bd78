#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IMemoryBlock;

// Hands out memory blocks and keeps the ones let go for the next request of a similar
// size. Not a singleton: whoever needs buffers over and over makes one of its own.
//
//   P<IMemoryManager> memory = CMemoryManager::create();
//   P<IMemoryBlock> block = memory->allocate(1000);  // back to the cache when released
class IMemoryManager : public virtual IBase {
public:
  // A block of exactly `size` bytes; a recycled block keeps the bytes of its last use.
  virtual P<IMemoryBlock> allocate(int32_t size) = 0;
  // Frees every cached block.
  virtual void trim() = 0;
  // The bytes counted for the cached blocks: 2^k for a block of size class k.
  virtual uint32_t getCachedBytes() const = 0;
};

}  // namespace ovra
