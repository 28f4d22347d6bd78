#pragma once

#include "core/object/IBase.h"

namespace ovra {

// One thread-local slot: each thread keeps a raw pointer and a counted object in it,
// both null until the thread sets them.
//
//   P<CThreadLocalStorage> slot = CThreadLocalStorage::create();
//   slot->setObject(buffer.get());  // this thread's; the slot holds a reference
class IThreadLocalStorage : public virtual IBase {
public:
  virtual void setValue(void* value) = 0;
  virtual void* getValue() const = 0;
  // The slot keeps a reference to the object; null clears it.
  virtual void setObject(IBase* object) = 0;
  // Borrowed: no reference is added.
  virtual IBase* getObject() const = 0;
};

}  // namespace ovra
