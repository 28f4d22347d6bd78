#pragma once

#include "core/object/PFrail.h"

namespace ovra {

// How the simple arrays copy, empty and compare their slots. The counted pointers
// (P<>, PC<>) count on their own, so their slots are copied by plain assignment. A
// PFrail<> is a bare pair of pointer and flag, so its slots count here: a copy adds a
// reference to the new object and releases the old one only where the flag is set, and
// the flag travels with the pointer.
template <class E>
struct TArrayElementTraits {
  using Pointer = decltype(E().get());

  static void assign(E& slot, const E& element) { slot = element; }
  // Releases what the slot holds and leaves the default value (null) in it.
  static void empty(E& slot) { slot = E(); }
  static Pointer pointerOf(const E& slot) { return slot.get(); }
};

template <class T>
struct TArrayElementTraits<PFrail<T>> {
  using Pointer = T*;

  static void assign(PFrail<T>& slot, const PFrail<T>& element) {
    if (element.object && element.holdsReference) element.object->addRef();
    PFrail<T> old = slot;
    slot = element;
    if (old.object && old.holdsReference) old.object->release();
  }
  // Releases a holding slot's object; the default value is null and holding.
  static void empty(PFrail<T>& slot) {
    PFrail<T> old = slot;
    slot = PFrail<T>();
    if (old.object && old.holdsReference) old.object->release();
  }
  static Pointer pointerOf(const PFrail<T>& slot) { return slot.object; }
};

}  // namespace ovra
