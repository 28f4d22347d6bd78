#pragma once

#include <cstdint>

#include "core/memory/CMemoryBlockBase.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// A memory block over a heap buffer of exactly its capacity. The blocks the library makes
// own their buffer; an attached block reads bytes that another object keeps alive and
// takes a buffer of its own before anything writes into it.
//
//   P<CMemoryBlock> block = CMemoryBlock::create(16);  // 16 bytes, not initialised
//   P<IMemoryBlock> abc = P<IMemoryBlock>::adopt(new CMemoryBlock(3, "abc"));
//   P<CMemoryBlock> view = CMemoryBlock::attach(bytes, count, holder.get());
class CMemoryBlock : public CMemoryBlockBase {
public:
  // `size` bytes, copied from `bytes` unless that is null; size 0 leaves the block
  // without a buffer.
  CMemoryBlock(int32_t size, const void* bytes);
  ~CMemoryBlock() override;

  // A new block of `size` bytes that are not initialised.
  static P<CMemoryBlock> create(int32_t size);
  // A block over `size` bytes at `bytes` that it does not own; it keeps `owner` (which
  // keeps the bytes alive, may be null) until it takes a buffer of its own.
  static P<CMemoryBlock> attach(const void* bytes, int32_t size, IBase* owner);

  // Whether the block owns its buffer (false only for an attached block not yet written).
  bool ownsBuffer() const { return owns; }

  void reallocate(int32_t capacity) override;
  void assign(const void* bytes, int32_t count) override;
  // Copies borrowed bytes into a buffer of the block's own; nothing when it owns one.
  void makeWritable() override;

private:
  CMemoryBlock(const void* bytes, int32_t size, IBase* owner);

  P<IBase> owner;
  bool owns;
};

}  // namespace ovra
