#pragma once

#include "core/collections/IArray.h"
#include "core/object/P.h"

namespace ovra {

// The state both multi-enumerations share: their parts in the order of adding, the part
// being read, the summed count and the lock that refuses parts once the walk has begun.
// E is the part interface (IEnum or IConstEnum).
template <class E>
class TMultiEnumParts {
public:
  TMultiEnumParts() : parts(createArray()), index(0), total(0), locked(false) {}

  bool isLocked() const { return locked; }
  void lock() { locked = true; }

  // Appends a part (not null), holding a reference to it, and adds its count at once:
  // -1 makes the total -1 for good.
  void add(E* part) {
    parts->add(P<IBase>(part));
    const int partCount = part->count();
    if (partCount == -1)
      total = -1;
    else if (total != -1)
      total += partCount;
  }

  int getTotal() const { return total; }

  // The first part from the current one on that has more, or null at the end; empty
  // parts are passed over.
  E* advance() {
    if (current && !current->hasMore()) {
      current = nullptr;
      ++index;
    }
    while (!current) {
      if (index >= parts->size()) return nullptr;
      current = P<E>(dynamic_cast<E*>(parts->getAt(index)));
      if (!current->hasMore()) {
        current = nullptr;
        ++index;
      }
    }
    return current.get();
  }

  // Back to the first part; the parts themselves are not reset.
  void rewind() {
    index = 0;
    current = nullptr;
  }

private:
  P<IArray> parts;
  P<E> current;
  int index;
  int total;
  bool locked;
};

}  // namespace ovra
