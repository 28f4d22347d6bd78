#pragma once

#include <cstdint>

#include "streams/IStreamBase.h"

namespace ovra {

class ICopyCancel;
class IOutStream;

// A stream of bytes to read from. The exact forms (read, skip) ask for all the bytes;
// the lax forms take what there is; the "some" forms are the lax ones under a second
// name, which every stream answers by calling its lax form.
//
//   unsigned char header[4];
//   in.read(header, 4);                          // all four bytes, or an error
//   int32_t got = in.readLax(buffer, sizeof buffer);  // 0 at the end
class IInStream : public virtual IStreamBase {
public:
  // Copies the rest of this stream into `out`: reads up to bufferSize bytes at a time
  // into `buffer` (into one of its own, freed at the end, when `buffer` is null) and
  // writes each piece, an empty one too, until isEOF is true or `cancel` (may be null)
  // says to stop. A stream that has nothing yet but is not at its end is asked again at
  // once. Throws CInvalidArgError when bufferSize is not positive, COutOfmemoryException
  // when its own buffer cannot be had; errors of either stream or of `cancel` end the copy
  // and pass on, and what was written stays written. Flushes and closes nothing.
  virtual void copyTo(IOutStream& out, void* buffer, int32_t bufferSize, ICopyCancel* cancel);

  // Reads exactly `count` bytes into `data` and returns `count`. A stream that knows its
  // end throws CEndOfStreamError when fewer came (those stay read); one that does not
  // answers as readLax.
  virtual int32_t read(void* data, int32_t count) = 0;
  // Reads at most `count` bytes into `data`; returns how many came, 0 at the end. Never
  // throws CEndOfStreamError.
  virtual int32_t readLax(void* data, int32_t count) = 0;
  // The same as readLax.
  virtual int32_t readSome(void* data, int32_t count) = 0;
  // Passes over exactly `count` bytes and returns `count`; the errors as for read.
  virtual int32_t skip(int32_t count) = 0;
  // Passes over at most `count` bytes; returns how many, never a negative number.
  virtual int32_t skipLax(int32_t count) = 0;
  // The same as skipLax.
  virtual int32_t skipSome(int32_t count) = 0;
  // True when no more bytes will come; each class says where its end is.
  virtual bool isEOF() const = 0;
};

}  // namespace ovra
