#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// The buffer of the default stream copies, on the stack of the copy: the caller's, or
// one taken from the C runtime's heap and freed when the copy ends, however it ends.
//
//   CStreamCopyBuffer piece(buffer, bufferSize, this, "IInStream::copyTo");
//   int32_t n = readLax(piece.get(), piece.size());
class CStreamCopyBuffer {
public:
  // Throws CInvalidArgError (naming `method` and `stream`) when size is not positive,
  // whether or not a buffer is given: a copy that asks for no bytes would never end.
  // Throws COutOfmemoryException when buffer is null and the heap has no size bytes.
  CStreamCopyBuffer(void* buffer, int32_t size, const IBase* stream, const char* method);
  ~CStreamCopyBuffer();
  CStreamCopyBuffer(const CStreamCopyBuffer&) = delete;
  CStreamCopyBuffer& operator=(const CStreamCopyBuffer&) = delete;

  void* get() const { return bytes; }
  int32_t size() const { return count; }

private:
  void* bytes;
  int32_t count;
  bool owned;
};

}  // namespace ovra
