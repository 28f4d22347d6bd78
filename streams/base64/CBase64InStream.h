#pragma once

#include <cstdint>

#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IInStream.h"
#include "streams/memory/CMemoryIOStream.h"

namespace ovra {

// Delivers the bytes of the Base64 text that another stream holds (see Base64.h): the
// text runs to the first zero byte, or to the end of the source when there is none. The
// first read or skip copies the whole source (waiting while it has nothing yet but has
// not ended) and decodes it at once; later calls are served from the decoded bytes. Short
// reads are no error, bad characters neither. Meant for small payloads: the whole text
// and all its bytes are held in memory, in blocks of the memory manager.
//
//   P<CBase64InStream> pixels = CBase64InStream::create(CStringInStream::create(text), nullptr);
//   pixels->read(&width, 4);
class CBase64InStream : public CObject, public virtual IInStream {
public:
  // Keeps `source`; without a memory manager it makes one of its own. Throws
  // CInvalidArgError for a null source.
  CBase64InStream(const P<IInStream>& source, const P<IMemoryManager>& memory);
  CBase64InStream(const CBase64InStream&) = delete;
  CBase64InStream& operator=(const CBase64InStream&) = delete;

  static P<CBase64InStream> create(const P<IInStream>& source, const P<IMemoryManager>& memory);

  // The decoded bytes delivered or skipped so far.
  int64_t getPosition() const override;
  // Always -1: unknown.
  int64_t getSize() const override;
  // The source's.
  bool isClosed() const override;
  // Closes the source.
  void close() override;
  // The source's.
  P<IURI> getURI() const override;

  // The same as readLax: fewer bytes than asked is no error.
  int32_t read(void* data, int32_t count) override;
  // Delivers up to `count` decoded bytes and returns how many; a count that is not
  // positive reads nothing. The source's errors pass on unchanged.
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  // The same as skipLax.
  int32_t skip(int32_t count) override;
  // As readLax, without copying.
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  // True when the source has ended and every decoded byte is delivered.
  bool isEOF() const override;

private:
  // Copies the whole rest of the source and decodes it into the decode buffer; with no
  // memory for the decoded bytes the buffer stays empty and the stream is at its end.
  void refill();
  // The loop of readLax and skipLax; copies to `data` unless it is null.
  int32_t deliver(unsigned char* data, int32_t count);

  P<IInStream> source;
  P<IMemoryManager> memory;
  P<CMemoryIOStream> decoded;
  int64_t position;
};

}  // namespace ovra
