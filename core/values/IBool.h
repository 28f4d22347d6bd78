#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A flag in a counted object, so that it can travel through value lists, arrays
// and value stores. toBool (core/values/ValueCoercion.h) reads it back from any object.
//
//   P<IBool> box = CBool::create(true);
//   box->setValue(box->getValue());
class IBool : public virtual IBase {
public:
  virtual void setValue(bool value) = 0;
  virtual bool getValue() const = 0;
};

}  // namespace ovra
