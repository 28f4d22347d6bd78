#pragma once

#include <cstdint>

#include "streams/IOutStream.h"
#include "text/String.h"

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
  // The stream's errors as for write.
  virtual void writeBool(bool value) = 0;
  // A count or other small number; the stream's errors as for write.
  virtual void writeInt16(int16_t value) = 0;
  // The stream's errors as for write.
  virtual void writeInt64(int64_t value) = 0;
  // The text with its length, so that the matching readString gives it back whole (a
  // null text reads back as the empty one); the stream's errors as for write.
  virtual void writeString(const String& value) = 0;
};

}  // namespace ovra
