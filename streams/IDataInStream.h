#pragma once

#include <cstdint>

#include "streams/IInStream.h"
#include "text/String.h"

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
  // The next bool; the stream's errors as for read.
  virtual bool readBool() = 0;
  // The next signed 16-bit integer; the stream's errors as for read.
  virtual int16_t readInt16() = 0;
  // The next signed 64-bit integer; the stream's errors as for read.
  virtual int64_t readInt64() = 0;
  // The next text that writeString wrote; the stream's errors as for read.
  virtual String readString() = 0;
};

}  // namespace ovra
