#pragma once

#include <type_traits>
#include <typeinfo>

#include "core/object/IBase.h"

namespace ovra {

namespace castdetail {

// Raises the library's cast error for `object` and the wanted type.
[[noreturn]] void throwCastError(IBase* object, const std::type_info& wanted);

template <class T>
T* search(IBase* object, bool followOuter) {
  IBase* outer = nullptr;
  CastPart* parts = nullptr;
  if (!object->getCastDelegates(typeid(T), outer, parts)) return nullptr;
  // An outer object answers in this one's place, whatever its answer is.
  if (outer && followOuter) return search<T>(outer, true);
  if constexpr (std::is_same_v<T, IBase>) {
    return object;
  } else {
    if (T* result = dynamic_cast<T*>(object)) return result;
    // Parts are searched depth first; their own outer objects are never followed.
    for (CastPart* node = parts; node; node = node->next) {
      if (!node->part) continue;
      if (T* result = search<T>(node->part, false)) return result;
    }
    return nullptr;
  }
}

}  // namespace castdetail

// The try-cast: the interface T of `object`, or null when the object refuses or lacks it.
template <class T>
T* cast(IBase* object) {
  if (!object) return nullptr;
  return castdetail::search<T>(object, true);
}

template <class T>
const T* cast(const IBase* object) {
  return cast<T>(const_cast<IBase*>(object));
}

// The checked cast: null for a null object; throws CCastError for every other failure.
template <class T>
T* castChecked(IBase* object) {
  if (!object) return nullptr;
  T* result = castdetail::search<T>(object, true);
  if (!result) castdetail::throwCastError(object, typeid(T));
  return result;
}

template <class T>
const T* castChecked(const IBase* object) {
  return castChecked<T>(const_cast<IBase*>(object));
}

}  // namespace ovra
