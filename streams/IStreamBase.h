#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"

namespace ovra {

// What every stream has: a position, a size, an open or closed state and the URI it was
// opened on. Counts of bytes handed to one operation are signed 32-bit; positions, sizes
// and seek offsets signed 64-bit, in bytes from the start. Every stream interface inherits
// this one virtually, so an object that implements several has one of it.
//
//   int64_t left = stream.getSize() - stream.getPosition();
class IStreamBase : public virtual IBase {
public:
  // The bytes between the start and the current position; 0 for a stream that counts none.
  virtual int64_t getPosition() const = 0;
  // The bytes of the stream (of a buffer: the bytes it still holds); -1 when unknown.
  virtual int64_t getSize() const = 0;
  // True once close has been called.
  virtual bool isClosed() const = 0;
  // Ends the use of the stream; a second call does nothing more. What a closed stream
  // still allows is each class's own.
  virtual void close() = 0;
  // The URI the stream was opened on; null for a stream that has none.
  virtual P<IURI> getURI() const = 0;
};

}  // namespace ovra
