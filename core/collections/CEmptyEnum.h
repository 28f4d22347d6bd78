#pragma once

#include "core/collections/IEnum.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

// The enumeration without elements, for results that have none.
//
//   P<IEnum> none = makeEmptyEnum();   // hasMore() false, count() 0
class CEmptyEnum : public CObject, public virtual IEnum {
public:
  bool hasMore() override;
  int count() override;
  // Both throw CEndOfEnumError.
  P<IBase> next() override;
  PC<IBase> next() const override;
  void reset() override;
};

// A new empty enumeration.
P<IEnum> makeEmptyEnum();

}  // namespace ovra
