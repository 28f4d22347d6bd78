#pragma once

#include <cstdint>

#include "streams/IInStream.h"

namespace ovra {

// An input stream that also reads typed values, in the byte form that the matching
// IDataOutStream writes. Callers supply these streams to ISerializable::deserialize.
//
//   double stamp = in.readDouble();
//   int32_t size = in.readInt32();
class IDataInStream : public virtual IInStream {
public:
  // The next signed 32-bit integer; the stream's errors as for read.
  virtual int32_t readInt32() = 0;
  // The next double; the stream's errors as for read.
  virtual double readDouble() = 0;
};

}  // namespace ovra
