#pragma once

#include <cstdint>

#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/ICryptedOutStream.h"
#include "streams/memory/CMemoryIOStream.h"

namespace ovra {

// Collects every byte written to it and, at each flush and once more when it goes,
// writes the unpadded Base64 text of all of them (see Base64.h), followed by one zero
// byte, to its target in one write, then flushes the target. The bytes are kept: each
// flush writes the text of everything written since the stream was made. The state
// operations are the target's; close closes the target and writes nothing.
//
//   P<CStringOutStream> text = CStringOutStream::create(0);
//   P<CBase64OutStream> base64 = CBase64OutStream::create(text, nullptr);
//   base64->write("Man", 3);
//   base64->flush();  // text holds "TWFu" and a zero byte
class CBase64OutStream : public CObject, public virtual ICryptedOutStream {
public:
  // Keeps `target`; without a memory manager it makes one of its own. Throws
  // CInvalidArgError for a null target.
  CBase64OutStream(const P<IOutStream>& target, const P<IMemoryManager>& memory);
  // Flushes once more; a failure then (a closed target, no memory) is dropped.
  ~CBase64OutStream() override;
  CBase64OutStream(const CBase64OutStream&) = delete;
  CBase64OutStream& operator=(const CBase64OutStream&) = delete;

  static P<CBase64OutStream> create(const P<IOutStream>& target, const P<IMemoryManager>& memory);

  // The same as writeLax.
  void write(const void* data, int32_t count) override;
  // Keeps the bytes for the next flush; throws CInvalidArgError for a negative count.
  int32_t writeLax(const void* data, int32_t count) override;
  // Throws COutOfmemoryException when the text cannot be had; the target's errors pass
  // on unchanged.
  void flush() override;

  int64_t getPosition() const override;
  int64_t getSize() const override;
  bool isClosed() const override;
  void close() override;
  P<IURI> getURI() const override;

private:
  P<IOutStream> target;
  P<IMemoryManager> memory;
  P<CMemoryIOStream> pending;
};

}  // namespace ovra
