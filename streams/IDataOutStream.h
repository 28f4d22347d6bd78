#pragma once

#include <cstdint>

#include "streams/IOutStream.h"

namespace ovra {

// An output stream that also writes typed values, in a byte form of the stream's own
// that the matching IDataInStream reads back. Callers supply these streams to
// ISerializable::serialize.
//
//   out.writeDouble(stamp);
//   out.writeInt32(size);
class IDataOutStream : public virtual IOutStream {
public:
  // The stream's errors as for write.
  virtual void writeInt32(int32_t value) = 0;
  // The stream's errors as for write.
  virtual void writeDouble(double value) = 0;
};

}  // namespace ovra
