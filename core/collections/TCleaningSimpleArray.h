#pragma once

#include "core/collections/CCleaningSimpleArrayTemplateBase.h"
#include "core/collections/TSimpleArray.h"
#include "core/object/P.h"

namespace ovra {

// A simple array that releases every slot as soon as it falls out of use, so that it
// never keeps alive an object it no longer lists: the slots from size to capacity-1
// always hold nothing. The object arrays and the listener lists are built on it.
//
//   P<TCleaningSimpleArray<P<IBase>>> store = TCleaningSimpleArray<P<IBase>>::create();
//   store->append(object);
//   store->remove(object.get());  // the object's reference goes at once
template <class E>
class TCleaningSimpleArray : public CCleaningSimpleArrayTemplateBase {
public:
  using Traits = TArrayElementTraits<E>;
  using Pointer = typename Traits::Pointer;

  explicit TCleaningSimpleArray(int step = 10) : array(step) {}

  // A new empty array with the grow step 10.
  static P<TCleaningSimpleArray> create() {
    return P<TCleaningSimpleArray>::adopt(new TCleaningSimpleArray(10));
  }

  int getSize() const { return array.getSize(); }
  int getCapacity() const { return array.getCapacity(); }
  int getStep() const { return array.getStep(); }
  E* getData() const { return array.getData(); }
  E& getAt(int index) const { return array.getAt(index); }
  int indexOf(Pointer object, int start = 0) const { return array.indexOf(object, start); }

  void setCapacity(int n) { array.setCapacity(n); }
  void ensureCapacity(int needed) { array.ensureCapacity(needed); }
  void append(const E& element) { array.append(element); }
  void insertSpace(int index, int n) { array.insertSpace(index, n); }
  void moveElements(int to, int from, int count) { array.moveElements(to, from, count); }
  void insertBefore(Pointer existing, const E& element) { array.insertBefore(existing, element); }
  void move(int to, int from) { array.move(to, from); }
  void moveTo(int index, const E& element) { array.moveTo(index, element); }

  // Grows when needed; new slots show null elements, cut-off elements are released.
  void setSize(int n) {
    array.ensureCapacity(n);
    const int oldSize = array.size;
    array.size = n;
    if (n < oldSize) releaseTail(oldSize - n);
  }

  // Releases every element; the capacity stays.
  void clear() {
    const int oldSize = array.size;
    array.size = 0;
    releaseTail(oldSize);
  }

  // Releases and empties up to n slots from index size onward, never past the block.
  void releaseTail(int n) {
    for (int i = array.size; i < array.size + n && i < array.capacity; ++i) {
      Traits::empty(array.data[i]);
    }
  }

  // The removed element is held until the array is whole again: its release may end an
  // object whose destructor changes this array (a frail listener that takes itself off
  // the list as the holding one that owns it dies).
  void removeAt(int index) {
    E removed;
    Traits::assign(removed, array.data[index]);
    array.moveElements(index, index + 1, array.size - index - 1);
    --array.size;
    releaseTail(1);
    Traits::empty(removed);
  }

  // Removes the first element, from index 0 on, that points at `object` (a PFrail's
  // flag is not compared); false, and no change, when there is none.
  bool remove(Pointer object) {
    const int index = array.indexOf(object);
    if (index < 0) return false;
    removeAt(index);
    return true;
  }

private:
  TSimpleArray<E> array;
};

}  // namespace ovra
