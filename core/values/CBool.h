#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IBool.h"

namespace ovra {

// The box behind IBool: one value, no notification, no lock. Every box is an object of
// its own, so two boxes of the same value are different elements for identity searches.
//
//   P<IBase> value = CBool::create(true);
class CBool : public CObject, public virtual IBool {
public:
  explicit CBool(bool value);

  static P<CBool> create(bool value);

  void setValue(bool value) override;
  bool getValue() const override;

private:
  bool value;
};

}  // namespace ovra
