#pragma once

#include <cstdint>

#include "core/CMemoryBlockBase.h"
#include "core/P.h"

namespace ovra {

// A memory block over a heap buffer of exactly its capacity, which it owns.
//
//   P<CMemoryBlock> block = CMemoryBlock::create(16);  // 16 bytes, not initialised
//   P<IMemoryBlock> abc = P<IMemoryBlock>::adopt(new CMemoryBlock(3, "abc"));
class CMemoryBlock : public CMemoryBlockBase {
public:
  // `size` bytes, copied from `bytes` unless that is null; size 0 leaves the block
  // without a buffer.
  CMemoryBlock(int32_t size, const void* bytes);
  ~CMemoryBlock() override;

  // A new block of `size` bytes that are not initialised.
  static P<CMemoryBlock> create(int32_t size);

  void reallocate(int32_t capacity) override;
  void assign(const void* bytes, int32_t count) override;
  // The buffer always belongs to the block: nothing to do.
  void makeWritable() override {}
};

}  // namespace ovra
