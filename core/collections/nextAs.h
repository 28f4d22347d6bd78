#pragma once

#include "core/collections/IConstEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// The next element of `e` as a T, by the plain run-time cast (no cast delegates): null
// when the element is null or no T. The enumeration steps either way, and
// CEndOfEnumError passes through. Used as nextAs<IString>, whose strings never change.
//
//   while (names->hasMore()) { P<IString> name = nextAs<IString>(names); ... }
template <class T>
P<T> nextAs(const P<IConstEnum>& e) {
  PC<IBase> element = e->next();
  const T* object = element ? dynamic_cast<const T*>(element.get()) : nullptr;
  return P<T>(const_cast<T*>(object));
}

}  // namespace ovra
