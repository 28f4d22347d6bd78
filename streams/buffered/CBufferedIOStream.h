#pragma once

#include <cstdint>
#include <deque>

#include "core/memory/IMemoryBlock.h"
#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IInStream.h"
#include "streams/IOutStream.h"

namespace ovra {

// A first-in first-out byte queue: what is written (or handed in as a memory block) is
// read back in the order it came, and reading consumes it. Each write becomes a block of
// the stream's own memory manager, which recycles it once read; appended blocks are
// queued themselves, without a copy. The stream counts no position and takes no lock:
// one thread at a time. Closing changes only isClosed and isEOF: queued bytes stay
// readable and later writes are still queued, so a reader sees the end once the writer
// has closed, whatever is left.
//
//   P<CBufferedIOStream> fifo = CBufferedIOStream::create();
//   fifo->write("abc", 3);
//   fifo->appendBlock(decodedBlock);
//   int32_t got = fifo->readLax(buffer, fifo->getSize());
class CBufferedIOStream : public CObject, public virtual IInStream, public virtual IOutStream {
public:
  CBufferedIOStream();
  ~CBufferedIOStream() override;
  CBufferedIOStream(const CBufferedIOStream&) = delete;
  CBufferedIOStream& operator=(const CBufferedIOStream&) = delete;

  static P<CBufferedIOStream> create();

  // Always 0.
  int64_t getPosition() const override;
  // The bytes queued and not yet read.
  int64_t getSize() const override;
  bool isClosed() const override;
  void close() override;
  // Always null.
  P<IURI> getURI() const override;

  // Throws CEndOfStreamError when fewer than `count` bytes are queued, after reading all
  // of them; CInvalidArgError for a negative count.
  int32_t read(void* data, int32_t count) override;
  // Never throws; a count that is not positive reads nothing.
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  // As read, without copying.
  int32_t skip(int32_t count) override;
  // As readLax, without copying.
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  // True once closed, whether or not bytes are still queued; false before, also when
  // the queue is empty.
  bool isEOF() const override;

  // Queues a copy of the bytes in one new block; nothing for 0 bytes. Throws
  // CInvalidArgError for a negative count; the memory manager's failure passes on and
  // leaves the queue as it was.
  void write(const void* data, int32_t count) override;
  int32_t writeLax(const void* data, int32_t count) override;
  // Nothing to do.
  void flush() override;

  // Queues the block itself: the caller hands it over and changes it no more. An empty
  // (or null) block changes nothing.
  virtual void appendBlock(const P<IMemoryBlock>& block);
  // Drops every queued block; the open state stays.
  virtual void clear();

private:
  // Takes `count` bytes (at most the queued ones) from the front, copying them to `data`
  // unless it is null.
  void take(unsigned char* data, int32_t count);

  bool open;
  int32_t size;
  int32_t readOffset;
  std::deque<P<IMemoryBlock>> blocks;
  P<IMemoryManager> memory;
};

}  // namespace ovra
