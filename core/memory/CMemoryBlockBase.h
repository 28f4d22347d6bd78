#pragma once

#include <cstdint>
#include <vector>

#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"

namespace ovra {

// The operations every memory block shares, written on top of the three fields and the
// three hooks that each block class supplies: reallocate, assign and makeWritable.
class CMemoryBlockBase : public CObject, public virtual IMemoryBlock {
public:
  CMemoryBlockBase() : data(nullptr), capacity(0), size(0) {}
  CMemoryBlockBase(const CMemoryBlockBase&) = delete;
  CMemoryBlockBase& operator=(const CMemoryBlockBase&) = delete;

  void reserve(int32_t capacity) override;
  int32_t getCapacity() const override { return capacity; }
  void setSize(int32_t size) override;
  int32_t getSize() const override { return size; }
  void fill(unsigned char value) override;
  const unsigned char* getData() const override { return data; }
  unsigned char* getData() override { return data; }
  int32_t compare(const IMemoryBlock& other) const override;
  bool startsWith(const IMemoryBlock& other) const override;
  void remove(int32_t pos, int32_t count) override;
  void append(const void* bytes, int32_t count) override;

  // The size as a signed 32-bit integer, then the bytes.
  void serialize(IDataOutStream& out) const override;
  // Reads a size and that many bytes. A negative size throws CError. The size is not
  // trusted with one allocation: the block grows as the bytes arrive, so a corrupt size
  // ends in the stream's end-of-stream error after at most twice the bytes that came.
  bool deserialize(IDataInStream& in) override;

protected:
  // True when growing to `needed` bytes would move the buffer that `bytes` points into;
  // the caller then copies the bytes away before it grows.
  bool movesSource(const void* bytes, int32_t needed) const;
  // True when `bytes` points into the block's buffer.
  bool pointsIntoBuffer(const void* bytes) const;
  // A copy of `count` bytes for movesSource's callers.
  static std::vector<unsigned char> copyBytes(const void* bytes, int32_t count);

  unsigned char* data;
  int32_t capacity;
  int32_t size;
};

}  // namespace ovra
