#pragma once

#include <cstdint>

#include "streams/IOutStream.h"

namespace ovra {

// An output stream that also writes typed values, in a byte form of the stream's own
// that the matching IDataInStream reads back. Callers supply these streams to
// ISerializable::serialize.
//
//   out.writeInt32(size);
class IDataOutStream : public virtual IOutStream {
public:
  virtual void writeInt32(int32_t value) = 0;
};

}  // namespace ovra
