#include "streams/CStreamCopyBuffer.h"

#include <cstdlib>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "text/String.h"

namespace ovra {

CStreamCopyBuffer::CStreamCopyBuffer(void* buffer, int32_t size, const IBase* stream,
                                     const char* method)
    : bytes(buffer), count(size), owned(false) {
  if (size <= 0) {
    throw CInvalidArgError(String("the buffer size must be positive"), String(method), stream,
                           nullptr);
  }
  if (bytes) return;
  bytes = std::malloc(static_cast<size_t>(size));
  if (!bytes) throw COutOfmemoryException(String(String::Null()), static_cast<uint64_t>(size));
  owned = true;
}

CStreamCopyBuffer::~CStreamCopyBuffer() {
  if (owned) std::free(bytes);
}

}  // namespace ovra
