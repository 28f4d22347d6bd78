#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A stream of bytes to write to.
//
//   out.write(bytes, count);
class IOutStream : public virtual IBase {
public:
  // Writes the `count` bytes at `data`; failures are thrown, never returned.
  virtual void write(const void* data, int32_t count) = 0;
};

}  // namespace ovra
