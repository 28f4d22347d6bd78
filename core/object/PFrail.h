#pragma once

namespace ovra {

// An element of the frail arrays: a pointer that may or may not hold a reference.
// Listener lists keep entries that do not own their listener, so that a listener can
// register itself without keeping itself alive. Default: null, holding.
template <class T>
struct PFrail {
  T* object = nullptr;
  bool holdsReference = true;

  PFrail() = default;
  PFrail(T* o, bool holds) : object(o), holdsReference(holds) {}

  // Releases the object only when this element holds a reference to it.
  void reset() {
    T* old = object;
    object = nullptr;
    if (old && holdsReference) old->release();
  }
};

}  // namespace ovra
