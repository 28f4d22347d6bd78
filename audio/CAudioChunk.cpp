#include "audio/CAudioChunk.h"

#include "streams/IDataInStream.h"
#include "streams/IDataOutStream.h"

namespace tvx2::audio {

CAudioChunk::CAudioChunk(double timestamp, ovra::IMemoryBlock* block)
    : timestamp(timestamp), block(block) {}

ovra::P<CAudioChunk> CAudioChunk::create(double timestamp, ovra::IMemoryBlock* block) {
  return ovra::P<CAudioChunk>::adopt(new CAudioChunk(timestamp, block));
}

double CAudioChunk::getTimestamp() const {
  return timestamp;
}

void* CAudioChunk::getData() {
  return block->getData();
}

int32_t CAudioChunk::getSize() const {
  return block->getSize();
}

ovra::P<ovra::IMemoryBlock> CAudioChunk::getMemoryBlock() const {
  return block;
}

void CAudioChunk::serialize(ovra::IDataOutStream& out) const {
  out.writeDouble(timestamp);
  block->serialize(out);
}

bool CAudioChunk::deserialize(ovra::IDataInStream& in) {
  timestamp = in.readDouble();
  return block->deserialize(in);
}

}  // namespace tvx2::audio
