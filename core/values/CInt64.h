#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IInt64.h"

namespace ovra {

// The box behind IInt64: one value, no notification, no lock. Every box is an object of
// its own, so two boxes of the same value are different elements for identity searches.
//
//   P<IBase> value = CInt64::create(int64_t(1) << 40);
class CInt64 : public CObject, public virtual IInt64 {
public:
  explicit CInt64(int64_t value);

  static P<CInt64> create(int64_t value);

  void setValue(int64_t value) override;
  int64_t getValue() const override;

private:
  int64_t value;
};

}  // namespace ovra
