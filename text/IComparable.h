#pragma once

#include "core/object/IBase.h"

namespace ovra {

// The ordering of objects that the sorting of object arrays uses.
class IComparable : public virtual IBase {
public:
  // Negative, zero or positive as this object orders before, with or after `other`,
  // which must not be null.
  virtual int compareTo(const IBase* other) const = 0;
};

}  // namespace ovra
