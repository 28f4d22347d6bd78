#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IInStream.h"
#include "streams/memory/CMemoryIOStream.h"

namespace ovra {

// Reads the bytes of a text, in whatever encoding the text has, without its terminating
// zero. The stream keeps a copy, so the caller's buffer is not needed afterwards. Every
// operation is that of an inner memory stream, errors included.
//
//   P<CStringInStream> in = CStringInStream::create("TWFu");
//   int32_t got = in->readLax(buffer, 10);  // 4
class CStringInStream : public CObject, public virtual IInStream {
public:
  // The bytes up to the first zero byte; a null text reads as the empty one.
  explicit CStringInStream(const char* text);
  CStringInStream(const CStringInStream&) = delete;
  CStringInStream& operator=(const CStringInStream&) = delete;

  static P<CStringInStream> create(const char* text);

  int64_t getPosition() const override;
  int64_t getSize() const override;
  bool isClosed() const override;
  void close() override;
  // Always null.
  P<IURI> getURI() const override;

  // The errors of the memory stream: CEndOfStreamError for a short exact read or skip,
  // CStreamClosedError after close, CInvalidArgError for a negative count.
  int32_t read(void* data, int32_t count) override;
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  int32_t skip(int32_t count) override;
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  bool isEOF() const override;

private:
  P<CMemoryIOStream> inner;
};

}  // namespace ovra
