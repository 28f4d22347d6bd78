#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IFloat.h"

namespace ovra {

// The box behind IFloat: one value, no notification, no lock. Every box is an object of
// its own, so two boxes of the same value are different elements for identity searches.
//
//   P<IBase> value = CFloat::create(0.5f);
class CFloat : public CObject, public virtual IFloat {
public:
  explicit CFloat(float value);

  static P<CFloat> create(float value);

  void setValue(float value) override;
  float getValue() const override;

private:
  float value;
};

}  // namespace ovra
