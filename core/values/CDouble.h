#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IDouble.h"

namespace ovra {

// The box behind IDouble: one value, no notification, no lock. Every box is an object of
// its own, so two boxes of the same value are different elements for identity searches.
//
//   P<IBase> value = CDouble::create(2.5);
class CDouble : public CObject, public virtual IDouble {
public:
  explicit CDouble(double value);

  static P<CDouble> create(double value);

  void setValue(double value) override;
  double getValue() const override;

private:
  double value;
};

}  // namespace ovra
