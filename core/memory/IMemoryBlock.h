#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/ISerializable.h"

namespace ovra {

// The library's counted byte buffer: `size` bytes in use out of `capacity` available.
// Blocks grow to exactly what is asked for; callers that append in many small steps
// reserve first. Counts are not range-checked: callers keep them within the block.
//
//   P<IMemoryBlock> block = CMemoryBlock::create(0);
//   block->append(bytes, 3);
//   block->getData()[0] = 'x';
class IMemoryBlock : public virtual IBase, public virtual ISerializable {
public:
  // Moves the bytes to a buffer of exactly `capacity` bytes; a smaller capacity cuts
  // the size.
  virtual void reallocate(int32_t capacity) = 0;
  // Makes the capacity at least `capacity`.
  virtual void reserve(int32_t capacity) = 0;
  virtual int32_t getCapacity() const = 0;
  // Grows the capacity when needed; shrinking keeps the buffer.
  virtual void setSize(int32_t size) = 0;
  virtual int32_t getSize() const = 0;
  // Sets every byte in use to `value`.
  virtual void fill(unsigned char value) = 0;
  // The first byte; null while the block has no buffer.
  virtual const unsigned char* getData() const = 0;
  virtual unsigned char* getData() = 0;
  // Replaces the content by the `count` bytes at `bytes`.
  virtual void assign(const void* bytes, int32_t count) = 0;
  // Negative, 0 or positive: a shorter block first (by the difference of the sizes),
  // blocks of one size by their first differing byte, unsigned.
  virtual int32_t compare(const IMemoryBlock& other) const = 0;
  // True when the first bytes of this block are all those of `other`.
  virtual bool startsWith(const IMemoryBlock& other) const = 0;
  // Removes `count` bytes from `pos` on, moving the rest down.
  virtual void remove(int32_t pos, int32_t count) = 0;
  // Adds the `count` bytes at `bytes` to the end.
  virtual void append(const void* bytes, int32_t count) = 0;
  // Makes sure the buffer belongs to the block before it is written.
  virtual void makeWritable() = 0;
};

}  // namespace ovra
