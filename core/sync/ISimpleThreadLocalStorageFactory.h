#pragma once

#include "core/IBase.h"
#include "core/P.h"

namespace ovra {

class ISimpleThreadLocalStorage;

// Makes native thread-local slots.
class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
  virtual P<ISimpleThreadLocalStorage> create() = 0;
};

}  // namespace ovra
