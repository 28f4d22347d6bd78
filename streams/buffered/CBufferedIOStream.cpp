#include "streams/buffered/CBufferedIOStream.h"

#include <cstring>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryManager.h"
#include "text/String.h"

namespace ovra {

namespace {

[[noreturn]] void throwNegativeCount(const IBase* stream, const char* method) {
  throw CInvalidArgError(String("negative byte count"), String(method), stream, nullptr);
}

}  // namespace

CBufferedIOStream::CBufferedIOStream()
    : open(true), size(0), readOffset(0), memory(CMemoryManager::create()) {}

CBufferedIOStream::~CBufferedIOStream() {
  // The blocks go back to the manager before it goes.
  blocks.clear();
  memory.reset();
}

P<CBufferedIOStream> CBufferedIOStream::create() {
  return P<CBufferedIOStream>::adopt(new CBufferedIOStream());
}

int64_t CBufferedIOStream::getPosition() const {
  return 0;
}

int64_t CBufferedIOStream::getSize() const {
  return size;
}

bool CBufferedIOStream::isClosed() const {
  return !open;
}

void CBufferedIOStream::close() {
  open = false;
}

P<IURI> CBufferedIOStream::getURI() const {
  return P<IURI>();
}

int32_t CBufferedIOStream::read(void* data, int32_t count) {
  if (count < 0) throwNegativeCount(this, "CBufferedIOStream::read");
  const bool enough = count <= size;
  take(static_cast<unsigned char*>(data), count);
  if (!enough) throw CEndOfStreamError();
  return count;
}

int32_t CBufferedIOStream::readLax(void* data, int32_t count) {
  const int32_t taken = count < size ? count : size;
  if (taken <= 0) return 0;
  take(static_cast<unsigned char*>(data), taken);
  return taken;
}

int32_t CBufferedIOStream::readSome(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CBufferedIOStream::skip(int32_t count) {
  if (count < 0) throwNegativeCount(this, "CBufferedIOStream::skip");
  const bool enough = count <= size;
  take(nullptr, count);
  if (!enough) throw CEndOfStreamError();
  return count;
}

int32_t CBufferedIOStream::skipLax(int32_t count) {
  const int32_t taken = count < size ? count : size;
  if (taken <= 0) return 0;
  take(nullptr, taken);
  return taken;
}

int32_t CBufferedIOStream::skipSome(int32_t count) {
  return skipLax(count);
}

bool CBufferedIOStream::isEOF() const {
  return !open;
}

void CBufferedIOStream::write(const void* data, int32_t count) {
  if (count < 0) throwNegativeCount(this, "CBufferedIOStream::write");
  if (count == 0) return;
  P<IMemoryBlock> block = memory->allocate(count);
  std::memcpy(block->getData(), data, static_cast<size_t>(count));
  blocks.push_back(block);
  size += count;
}

int32_t CBufferedIOStream::writeLax(const void* data, int32_t count) {
  write(data, count);
  return count;
}

void CBufferedIOStream::flush() {}

void CBufferedIOStream::appendBlock(const P<IMemoryBlock>& block) {
  if (!block || block->getSize() <= 0) return;
  blocks.push_back(block);
  size += block->getSize();
}

void CBufferedIOStream::clear() {
  blocks.clear();
  size = 0;
  readOffset = 0;
}

void CBufferedIOStream::take(unsigned char* data, int32_t count) {
  while (count > 0 && !blocks.empty()) {
    IMemoryBlock& front = *blocks.front();
    const int32_t available = front.getSize() - readOffset;
    const int32_t piece = count < available ? count : available;
    if (data) {
      std::memcpy(data, front.getData() + readOffset, static_cast<size_t>(piece));
      data += piece;
    }
    readOffset += piece;
    if (readOffset >= front.getSize()) {
      blocks.pop_front();
      readOffset = 0;
    }
    size -= piece;
    count -= piece;
  }
}

}  // namespace ovra
