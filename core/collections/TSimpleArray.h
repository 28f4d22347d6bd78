#pragma once

#include "core/collections/CSimpleArrayTemplateBase.h"
#include "core/collections/TArrayElementTraits.h"

namespace ovra {

template <class E>
class TCleaningSimpleArray;

// A growable block of counted pointers (P<>, PC<> or PFrail<> elements). Slots 0 to
// size-1 are the elements in order. The block grows linearly by the step and is
// reallocated to exactly the capacity needed, since the arrays of the library hold few
// elements. Elements move by counted assignment, one at a time, never by raw copies.
// Indexes are not checked: callers keep them within the used range.
//
//   TSimpleArray<P<IBase>> list(10);
//   list.append(object);      // capacity 10, size 1
//   list.move(0, list.getSize() - 1);
template <class E>
class TSimpleArray : public CSimpleArrayTemplateBase {
public:
  using Traits = TArrayElementTraits<E>;
  using Pointer = typename Traits::Pointer;

  // A step of 0 or less is replaced by 10.
  explicit TSimpleArray(int step) : step(step > 0 ? step : 10) {}
  TSimpleArray(const TSimpleArray&) = delete;
  TSimpleArray& operator=(const TSimpleArray&) = delete;
  ~TSimpleArray() override {
    size = 0;
    if (capacity > 0) setCapacity(0);
  }

  int getSize() const { return size; }
  int getCapacity() const { return capacity; }
  int getStep() const { return step; }
  E* getData() const { return data; }
  E& getAt(int index) const { return data[index]; }

  // Reallocates to exactly n slots, keeping the first min(n, size) elements; the others
  // are released. n of 0 or less frees the block. The new block is made before anything
  // changes, so a failed allocation leaves the array as it was.
  void setCapacity(int n) {
    if (n == capacity) return;
    const int kept = n <= 0 ? 0 : (n < size ? n : size);
    E* block = n > 0 ? new E[n] : nullptr;
    for (int i = 0; i < kept; ++i) Traits::assign(block[i], data[i]);
    E* old = data;
    const int oldCapacity = capacity;
    data = block;
    capacity = n > 0 ? n : 0;
    size = kept;
    destroyBlock(old, oldCapacity);
  }

  // Makes room for `needed` slots: the new capacity is the larger of `needed` and
  // capacity + step.
  void ensureCapacity(int needed) {
    if (needed <= capacity) return;
    const int grown = capacity + step;
    setCapacity(needed > grown ? needed : grown);
  }

  // The element may be one of this array's own slots, which growth frees and shifts
  // overwrite, so the operations that make room first take their own copy of it.
  void append(const E& element) {
    const E held = element;
    ensureCapacity(size + 1);
    Traits::assign(data[size], held);
    ++size;
  }

  // Opens n slots at index and raises the size by n. The slots of the gap still hold
  // copies of the elements shifted out of them; the caller assigns into them.
  void insertSpace(int index, int n) {
    ensureCapacity(size + n);
    for (int i = size - 1; i >= index; --i) Traits::assign(data[i + n], data[i]);
    size += n;
  }

  // Copies count slots from `from` onward to `to` onward, correct for overlapping runs;
  // grows the block when the run ends past the capacity. The size does not change.
  void moveElements(int to, int from, int count) {
    if (count <= 0) return;
    ensureCapacity(to + count);
    if (to >= from) {
      for (int k = count - 1; k >= 0; --k) Traits::assign(data[to + k], data[from + k]);
    } else {
      for (int k = 0; k < count; ++k) Traits::assign(data[to + k], data[from + k]);
    }
  }

  // The first index from `start` on whose slot points at `object`, or -1.
  int indexOf(Pointer object, int start = 0) const {
    for (int i = start < 0 ? 0 : start; i < size; ++i) {
      if (Traits::pointerOf(data[i]) == object) return i;
    }
    return -1;
  }

  // Inserts before the first element that points at `existing`, at the end when none
  // does.
  void insertBefore(Pointer existing, const E& element) {
    const E held = element;
    int index = indexOf(existing);
    if (index < 0) index = size;
    insertSpace(index, 1);
    Traits::assign(data[index], held);
  }

  // Moves the element at `from` so that it stands before the element that stood at `to`
  // (at the end when `to` is the size); the others keep their order.
  void move(int to, int from) {
    insertSpace(to, 1);
    if (from >= to) ++from;
    Traits::assign(data[to], data[from]);
    moveElements(from, from + 1, size - from - 1);
    --size;
    Traits::empty(data[size]);
  }

  // Moves the element, when present, before the element at index; inserts it there
  // otherwise. Index -1 means the end.
  void moveTo(int index, const E& element) {
    if (index == -1) index = size;
    const E held = element;
    const int found = indexOf(Traits::pointerOf(held));
    if (found >= 0) {
      move(index, found);
    } else {
      insertSpace(index, 1);
      Traits::assign(data[index], held);
    }
  }

private:
  friend class TCleaningSimpleArray<E>;

  // Every slot releases what it still holds before the block goes.
  static void destroyBlock(E* block, int slots) {
    if (!block) return;
    for (int i = 0; i < slots; ++i) Traits::empty(block[i]);
    delete[] block;
  }

  E* data = nullptr;
  int capacity = 0;
  int size = 0;
  int step;
};

}  // namespace ovra
