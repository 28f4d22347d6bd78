#pragma once

#include <cstdint>

#include "core/memory/IMemoryBlock.h"
#include "core/object/IBase.h"
#include "core/object/ISerializable.h"
#include "core/object/P.h"

namespace tvx2::audio {

// The unit in which audio travels through the media framework: a memory block of
// interleaved little-endian PCM with a timestamp in seconds. A chunk carries no format:
// it has that of the source that delivered it. Its block is shared, not copied.
//
//   P<IMemoryBlock> pcm = chunk->getMemoryBlock();  // the same block the chunk holds
class IAudioChunk : public virtual ovra::IBase, public virtual ovra::ISerializable {
public:
  // Seconds; what the moment is (the chunk's start or end) is up to its maker.
  virtual double getTimestamp() const = 0;
  virtual void* getData() = 0;
  // Bytes.
  virtual int32_t getSize() const = 0;
  virtual ovra::P<ovra::IMemoryBlock> getMemoryBlock() const = 0;
};

}  // namespace tvx2::audio
