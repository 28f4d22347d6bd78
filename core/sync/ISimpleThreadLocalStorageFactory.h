#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class ISimpleThreadLocalStorage;

// Makes native thread-local slots.
class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
  virtual P<ISimpleThreadLocalStorage> create() = 0;
};

}  // namespace ovra
