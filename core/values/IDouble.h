#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A 64-bit double in a counted object, so that it can travel through value lists, arrays
// and value stores. toDouble (core/values/ValueCoercion.h) reads it back from any object.
//
//   P<IDouble> box = CDouble::create(2.5);
//   box->setValue(box->getValue());
class IDouble : public virtual IBase {
public:
  virtual void setValue(double value) = 0;
  virtual double getValue() const = 0;
};

}  // namespace ovra
