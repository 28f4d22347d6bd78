#pragma once

#include <cstdint>

#include "audio/IAudioChunk.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace tvx2::audio {

// An audio chunk over a block that it shares with its maker.
//
//   P<IAudioChunk> chunk = CAudioChunk::create(0.5, block.get());
class CAudioChunk : public ovra::CObject, public virtual IAudioChunk {
public:
  // The block must not be null; the chunk keeps a reference to it.
  CAudioChunk(double timestamp, ovra::IMemoryBlock* block);
  static ovra::P<CAudioChunk> create(double timestamp, ovra::IMemoryBlock* block);

  double getTimestamp() const override;
  void* getData() override;
  int32_t getSize() const override;
  ovra::P<ovra::IMemoryBlock> getMemoryBlock() const override;

  // The timestamp, then the block (its size, then its bytes). The stream's errors
  // pass to the caller.
  void serialize(ovra::IDataOutStream& out) const override;
  // Reads what serialize wrote into the timestamp and the chunk's own block; the
  // block's result. The stream's and the block's errors pass to the caller.
  bool deserialize(ovra::IDataInStream& in) override;

private:
  double timestamp;
  ovra::P<ovra::IMemoryBlock> block;
};

}  // namespace tvx2::audio
