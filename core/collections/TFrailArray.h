#pragma once

#include "core/collections/CFrailArrayTemplateBase.h"
#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "core/object/PFrail.h"

namespace ovra {

// The listener list of the library. An element either holds a reference to its listener
// (add) or only points at it (addFrail): a listener that registers itself frail does not
// keep itself alive, and must remove itself before it is destroyed, since the list is
// never told of its end. The list takes no lock; its owner guards it.
//
// A walk from size()-1 down to 0 stays correct when a listener removes itself during
// its call: the elements not yet visited keep their indexes, and the reference that
// getAt hands out keeps the listener alive until the call returns.
//
//   for (int i = listeners.size() - 1; i >= 0; --i) {
//     PFrail<IListener> listener = listeners.getAt(i);
//     if (listener.object) listener.object->changed();
//     listener.reset();
//   }
template <class T>
class TFrailArray : public CFrailArrayTemplateBase {
public:
  TFrailArray() : elements(TCleaningSimpleArray<PFrail<IBase>>::create()) {}
  TFrailArray(const TFrailArray&) = delete;
  TFrailArray& operator=(const TFrailArray&) = delete;

  // Appends the listener with a reference of its own.
  void add(T* object) { elements->append(PFrail<IBase>(toBase(object), true)); }
  // Appends the listener without touching its count.
  void addFrail(T* object) { elements->append(PFrail<IBase>(toBase(object), false)); }
  // Removes the first element of the listener; a holding element gives its reference
  // back. False when the listener is not listed.
  bool remove(T* object) { return elements->remove(toBase(object)); }

  // The element at index as a holding handle with a reference added, whether the
  // element itself holds one or not; null when the object is no T. The caller calls
  // reset() on it when done.
  PFrail<T> getAt(int index) const {
    IBase* base = elements->getAt(index).object;
    T* object = base ? dynamic_cast<T*>(base) : nullptr;
    if (object) object->addRef();
    return PFrail<T>(object, true);
  }

  int size() const { return elements->getSize(); }
  // Empties the list, giving back the references of the holding elements.
  void clear() { elements->clear(); }

private:
  static IBase* toBase(T* object) { return object; }

  P<TCleaningSimpleArray<PFrail<IBase>>> elements;
};

}  // namespace ovra
