#pragma once

#include <cstdint>

#include "streams/IInStream.h"

namespace ovra {

// An input stream that can be written as well. It declares its own write, writeLax and
// flush with the meaning of IOutStream's; a class that is to serve as an IOutStream too
// implements that beside it (through ISeekableOutStream), and one definition of each
// operation answers both.
//
//   P<ISeekableIOStream> io = CMemoryIOStream::create(nullptr);
//   io->write("abc", 3);
class IIOStream : public virtual IInStream {
public:
  // As IOutStream::write.
  virtual void write(const void* data, int32_t count) = 0;
  // As IOutStream::writeLax.
  virtual int32_t writeLax(const void* data, int32_t count) = 0;
  // As IOutStream::flush.
  virtual void flush() = 0;
};

}  // namespace ovra
