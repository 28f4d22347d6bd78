#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IInt.h"

namespace ovra {

// The box behind IInt: one value, no notification, no lock. Every box is an object of
// its own, so two boxes of the same value are different elements for identity searches.
//
//   P<IBase> value = CInt::create(42);
class CInt : public CObject, public virtual IInt {
public:
  explicit CInt(int value);

  static P<CInt> create(int value);

  void setValue(int value) override;
  int getValue() const override;

private:
  int value;
};

}  // namespace ovra
