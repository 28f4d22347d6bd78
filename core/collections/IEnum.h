#pragma once

#include "core/collections/IConstEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// An enumeration that also hands its elements out as changeable objects. A step by
// either next is a step of the enumeration.
//
//   P<IEnum> e = array->getEnum();
//   while (e->hasMore()) { P<IBase> element = e->next(); ... }
class IEnum : public virtual IConstEnum {
public:
  using IConstEnum::next;
  // The current element as a changeable object, with a reference added, and a step
  // forward; throws CEndOfEnumError when no element is left.
  virtual P<IBase> next() = 0;
};

}  // namespace ovra
