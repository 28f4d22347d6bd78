#pragma once

#include <cstdint>

#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/ISeekableInStream.h"
#include "streams/ISeekableIOStream.h"
#include "streams/ISeekableOutStream.h"
#include "streams/ISeekableStream.h"
#include "streams/IStreamMarker.h"

namespace ovra {

// A seekable input-output stream over one memory block, which it shares with its
// maker: the stream's bytes are the block's bytes up to the block's size, reads and
// writes work at a current position among them, and a write past the end grows the
// block (to twice its size, or to the end of the write when that is more, once a write
// reaches the capacity). Positions stay between 0 and the size: seeking outside them is
// refused. Every operation but getMemoryBlock holds the stream's recursive mutex. After
// close the data operations, the seeks and the markers throw CStreamClosedError;
// getPosition, getSize, isClosed, getURI, isEOF, getMemoryBlock and clear still answer.
//
//   P<CMemoryIOStream> memory = CMemoryIOStream::create(nullptr);
//   memory->write("abc", 3);
//   memory->seekFromStart(0);
//   memory->read(three, 3);
class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
public:
  // What the markers of a memory stream tell: the position they saved.
  class IMarker : public virtual IStreamMarker {
  public:
    virtual int64_t getPosition() const = 0;
  };

  // The marker that createMarker hands out.
  class CMarker : public CObject, public virtual IMarker {
  public:
    explicit CMarker(int64_t position) : position(position) {}
    void noOperation() override {}
    int64_t getPosition() const override { return position; }

  private:
    int64_t position;
  };

  // Works on `block`, or on a new empty CMemoryBlock when it is null, from position 0
  // whatever the block holds already. Keeps a copy of `uri` (may be null).
  explicit CMemoryIOStream(const P<IMemoryBlock>& block, const IURI* uri = nullptr);
  CMemoryIOStream(const CMemoryIOStream&) = delete;
  CMemoryIOStream& operator=(const CMemoryIOStream&) = delete;

  static P<CMemoryIOStream> create(const P<IMemoryBlock>& block, const IURI* uri = nullptr);

  int64_t getPosition() const override;
  // The block's size.
  int64_t getSize() const override;
  bool isClosed() const override;
  // Marks the stream closed; the block and its bytes stay.
  void close() override;
  // The copy of the URI given to the constructor, or null.
  P<IURI> getURI() const override;

  // Throws CEndOfStreamError when fewer than `count` bytes remain (those are read),
  // CInvalidArgError for a negative count, CStreamClosedError after close.
  int32_t read(void* data, int32_t count) override;
  // Throws CStreamClosedError after close. A count that is not positive reads nothing.
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  // As read, without copying.
  int32_t skip(int32_t count) override;
  // As readLax, without copying.
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  // True when the position is at (or, after the block was cut by its other holder, past)
  // the block's size.
  bool isEOF() const override;

  // Throws CStreamClosedError after close, CInvalidArgError for a negative count,
  // COutOfmemoryException when the end would lie past what a block can hold; the block's
  // own failure to grow passes on. A write that fails leaves the position and the size
  // as they were, also when the block was cut below the position.
  void write(const void* data, int32_t count) override;
  int32_t writeLax(const void* data, int32_t count) override;
  // Throws CStreamClosedError after close; nothing else to do.
  void flush() override;

  // Throws CStreamClosedError after close.
  P<IStreamMarker> createMarker() override;
  // Throws CStreamClosedError after close, CCastError for a marker that is not an
  // IMarker, CInvalidArgError for a null one, and the errors of seekFromStart.
  void resetToMarker(IStreamMarker* marker) override;

  // Throw CStreamClosedError after close, CInvalidArgError (naming nothing) for a
  // target below 0 or above the size; the position then stays.
  void seekFromStart(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekFromCurrent(int64_t offset) override;

  // The block itself, shared: its bytes run from getData up to its size.
  P<IMemoryBlock> getMemoryBlock() const { return block; }
  // Empties the block (its capacity stays) and goes back to position 0; works after
  // close too, and does not reopen.
  void clear();

private:
  // Throws CStreamClosedError when closed; the caller holds the mutex.
  void throwIfClosed() const;
  // How many of `count` bytes lie between the position and the end; the caller holds
  // the mutex.
  int32_t available(int32_t count) const;

  P<IMutex> mutex;
  P<IMemoryBlock> block;
  P<IURI> uri;
  int64_t position;
  bool closed;
};

}  // namespace ovra
