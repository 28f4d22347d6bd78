#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A 32-bit float in a counted object, so that it can travel through value lists, arrays
// and value stores. toFloat (core/values/ValueCoercion.h) reads it back from any object.
//
//   P<IFloat> box = CFloat::create(0.5f);
//   box->setValue(box->getValue());
class IFloat : public virtual IBase {
public:
  virtual void setValue(float value) = 0;
  virtual float getValue() const = 0;
};

}  // namespace ovra
