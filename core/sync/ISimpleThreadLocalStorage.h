#pragma once

#include "core/object/IBase.h"

namespace ovra {

// One native thread-local slot: a pointer per thread, null until the thread sets one.
//
//   P<ISimpleThreadLocalStorage> slot = getSimpleThreadLocalStorageFactory()->create();
//   slot->set(record);
class ISimpleThreadLocalStorage : public virtual IBase {
public:
  virtual void set(void* value) = 0;
  virtual void* get() const = 0;
};

}  // namespace ovra
