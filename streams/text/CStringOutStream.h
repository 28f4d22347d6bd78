#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IOutStream.h"
#include "streams/memory/CMemoryIOStream.h"
#include "text/String.h"

namespace ovra {

// Collects what is written to it and hands it back as a string in the C runtime's code
// page. The bytes go to an inner memory stream whose block grows as needed. close only
// marks the stream: later writes still extend the text.
//
//   P<CStringOutStream> out = CStringOutStream::create(0);
//   out->write("abc", 3);
//   String text = out->getString();  // "abc"
class CStringOutStream : public CObject, public virtual IOutStream {
public:
  // Room for `initialCapacity` bytes before the block first grows; 0 stands for 65,535.
  // Throws CInvalidArgError for a negative capacity.
  explicit CStringOutStream(int32_t initialCapacity);
  CStringOutStream(const CStringOutStream&) = delete;
  CStringOutStream& operator=(const CStringOutStream&) = delete;

  static P<CStringOutStream> create(int32_t initialCapacity);

  // The errors of the memory stream: CInvalidArgError for a negative count, the block's
  // failure to grow. Only bytes that were written are counted.
  void write(const void* data, int32_t count) override;
  int32_t writeLax(const void* data, int32_t count) override;
  void flush() override;

  int64_t getPosition() const override;
  // The bytes written so far.
  int64_t getSize() const override;
  bool isClosed() const override;
  // Marks the stream closed and nothing else.
  void close() override;
  // Always null.
  P<IURI> getURI() const override;

  // A new string holding a copy of every byte written so far; neither clears nor closes.
  String getString() const;

private:
  P<CMemoryIOStream> inner;
  bool closed;
  int32_t count;
};

}  // namespace ovra
