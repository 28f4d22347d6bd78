#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A stream of bytes to read from.
//
//   unsigned char header[4];
//   in.read(header, 4);  // all four bytes, or an error
class IInStream : public virtual IBase {
public:
  // Reads exactly `count` bytes into `data`. A stream that knows its end throws
  // CEndOfStreamError when fewer bytes come.
  virtual void read(void* data, int32_t count) = 0;
};

}  // namespace ovra
