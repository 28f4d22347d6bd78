#include "streams/memory/CMemoryIOStream.h"

#include <cstring>
#include <limits>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/errors/CStreamClosedError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/object/Cast.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "text/String.h"

namespace ovra {

namespace {

constexpr int64_t kMostBlockBytes = std::numeric_limits<int32_t>::max();

[[noreturn]] void throwNegativeCount(const IBase* stream, const char* method) {
  throw CInvalidArgError(String("negative byte count"), String(method), stream, nullptr);
}

// The seek error names no method, object or argument.
[[noreturn]] void throwBadSeek() {
  throw CInvalidArgError(String(""), String(""), nullptr, nullptr);
}

}  // namespace

CMemoryIOStream::CMemoryIOStream(const P<IMemoryBlock>& block, const IURI* uri)
    : block(block), uri(uri ? uri->clone() : P<IURI>()), position(0), closed(false) {
  initMutex(mutex);
  if (!this->block) this->block = CMemoryBlock::create(0);
}

P<CMemoryIOStream> CMemoryIOStream::create(const P<IMemoryBlock>& block, const IURI* uri) {
  return P<CMemoryIOStream>::adopt(new CMemoryIOStream(block, uri));
}

int64_t CMemoryIOStream::getPosition() const {
  CMutexLock lock(mutex);
  return position;
}

int64_t CMemoryIOStream::getSize() const {
  CMutexLock lock(mutex);
  return block->getSize();
}

bool CMemoryIOStream::isClosed() const {
  CMutexLock lock(mutex);
  return closed;
}

void CMemoryIOStream::close() {
  CMutexLock lock(mutex);
  closed = true;
}

P<IURI> CMemoryIOStream::getURI() const {
  CMutexLock lock(mutex);
  return uri;
}

int32_t CMemoryIOStream::read(void* data, int32_t count) {
  if (count < 0) throwNegativeCount(this, "CMemoryIOStream::read");
  if (readLax(data, count) != count) throw CEndOfStreamError();
  return count;
}

int32_t CMemoryIOStream::readLax(void* data, int32_t count) {
  CMutexLock lock(mutex);
  throwIfClosed();
  const int32_t taken = available(count);
  if (taken > 0) {
    std::memcpy(data, block->getData() + position, static_cast<size_t>(taken));
    position += taken;
  }
  return taken;
}

int32_t CMemoryIOStream::readSome(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CMemoryIOStream::skip(int32_t count) {
  if (count < 0) throwNegativeCount(this, "CMemoryIOStream::skip");
  if (skipLax(count) != count) throw CEndOfStreamError();
  return count;
}

int32_t CMemoryIOStream::skipLax(int32_t count) {
  CMutexLock lock(mutex);
  throwIfClosed();
  const int32_t taken = available(count);
  position += taken;
  return taken;
}

int32_t CMemoryIOStream::skipSome(int32_t count) {
  return skipLax(count);
}

bool CMemoryIOStream::isEOF() const {
  CMutexLock lock(mutex);
  return position >= block->getSize();
}

void CMemoryIOStream::write(const void* data, int32_t count) {
  CMutexLock lock(mutex);
  throwIfClosed();
  if (count < 0) throwNegativeCount(this, "CMemoryIOStream::write");
  // Bytes go on at the end when the block's other holder cut it below the position,
  // so that no gap of bytes nobody wrote opens up; the position moves only once they
  // are in.
  const int64_t start = position < block->getSize() ? position : block->getSize();
  const int64_t end = start + count;
  if (end > kMostBlockBytes) {
    throw COutOfmemoryException(String(String::Null()), static_cast<uint64_t>(end));
  }
  if (end >= block->getCapacity()) {
    const int64_t doubled = 2 * static_cast<int64_t>(block->getSize());
    block->reserve(static_cast<int32_t>(doubled < kMostBlockBytes ? doubled : kMostBlockBytes));
  }
  block->reserve(static_cast<int32_t>(end));
  if (count > 0) std::memcpy(block->getData() + start, data, static_cast<size_t>(count));
  position = end;
  if (position > block->getSize()) block->setSize(static_cast<int32_t>(position));
}

int32_t CMemoryIOStream::writeLax(const void* data, int32_t count) {
  write(data, count);
  return count;
}

void CMemoryIOStream::flush() {
  CMutexLock lock(mutex);
  throwIfClosed();
}

P<IStreamMarker> CMemoryIOStream::createMarker() {
  CMutexLock lock(mutex);
  throwIfClosed();
  return P<IStreamMarker>::adopt(new CMarker(position));
}

void CMemoryIOStream::resetToMarker(IStreamMarker* marker) {
  CMutexLock lock(mutex);
  throwIfClosed();
  if (!marker) {
    throw CInvalidArgError(String("the marker is null"), String("CMemoryIOStream::resetToMarker"),
                           this, nullptr);
  }
  seekFromStart(castChecked<IMarker>(marker)->getPosition());
}

void CMemoryIOStream::seekFromStart(int64_t target) {
  CMutexLock lock(mutex);
  throwIfClosed();
  if (target < 0 || target > block->getSize()) throwBadSeek();
  position = target;
}

void CMemoryIOStream::seekFromEnd(int64_t offset) {
  // Under the lock, so that the size the target is measured from is the size it meets.
  CMutexLock lock(mutex);
  throwIfClosed();
  int64_t target;
  if (__builtin_add_overflow(static_cast<int64_t>(block->getSize()), offset, &target)) {
    throwBadSeek();
  }
  seekFromStart(target);
}

void CMemoryIOStream::seekFromCurrent(int64_t offset) {
  CMutexLock lock(mutex);
  throwIfClosed();
  int64_t target;
  if (__builtin_add_overflow(position, offset, &target)) throwBadSeek();
  seekFromStart(target);
}

void CMemoryIOStream::clear() {
  CMutexLock lock(mutex);
  block->setSize(0);
  position = 0;
}

void CMemoryIOStream::throwIfClosed() const {
  if (closed) throw CStreamClosedError();
}

int32_t CMemoryIOStream::available(int32_t count) const {
  // The block is shared: its other holder may have cut it below the position.
  const int64_t left = block->getSize() - position;
  if (count <= 0 || left <= 0) return 0;
  return count < left ? count : static_cast<int32_t>(left);
}

}  // namespace ovra
