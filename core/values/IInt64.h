#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A signed 64-bit integer in a counted object, so that it can travel through value
// lists, arrays and value stores. toInt64 (core/values/ValueCoercion.h) reads it back from any object.
//
//   P<IInt64> box = CInt64::create(int64_t(1) << 40);
//   box->setValue(box->getValue());
class IInt64 : public virtual IBase {
public:
  virtual void setValue(int64_t value) = 0;
  virtual int64_t getValue() const = 0;
};

}  // namespace ovra
