#pragma once

#include <cstdint>

#include "streams/IStreamBase.h"

namespace ovra {

class ICopyCancel;
class IInStream;

// A stream of bytes to write to.
//
//   out.write(bytes, count);
//   out.flush();
class IOutStream : public virtual IStreamBase {
public:
  // Copies the rest of `in` into this stream: reads up to bufferSize bytes at a time
  // into `buffer` (into one of its own, freed at the end, when `buffer` is null) and
  // writes every piece that is not empty, until in's isEOF is true or `cancel` (may be
  // null) says to stop. When a read brings nothing while `in` is not at its end, the
  // calling thread sleeps 100 ms through the global thread manager and asks again.
  // Throws CInvalidArgError when bufferSize is not positive, COutOfmemoryException when
  // its own buffer cannot be had; errors of either stream or of `cancel` end the copy and
  // pass on, and what was written stays written. Flushes and closes nothing.
  virtual void copyFrom(IInStream& in, void* buffer, int32_t bufferSize, ICopyCancel* cancel);

  // Writes the `count` bytes at `data`; failures are thrown, never returned.
  virtual void write(const void* data, int32_t count) = 0;
  // write, then returns `count`.
  virtual int32_t writeLax(const void* data, int32_t count) = 0;
  // Makes the written bytes durable where the stream has somewhere to put them.
  virtual void flush() = 0;
};

}  // namespace ovra
