#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A signed 32-bit integer in a counted object, so that it can travel through value
// lists, arrays and value stores. toInt (core/values/ValueCoercion.h) reads it back from any object.
//
//   P<IInt> box = CInt::create(42);
//   box->setValue(box->getValue());
class IInt : public virtual IBase {
public:
  virtual void setValue(int value) = 0;
  virtual int getValue() const = 0;
};

}  // namespace ovra
