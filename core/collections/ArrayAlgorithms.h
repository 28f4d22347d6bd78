#pragma once

#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/Cast.h"
#include "text/IComparable.h"

namespace ovra {

// The bulk insertions and the heapsort that CArray (P<> elements) and CConstArray (PC<>
// elements) share, over their cleaning-array stores.
namespace arraydetail {

// Opens `count` slots at `at` in one step and empties them: the shift leaves copies of
// the moved elements in the gap, and a source that fails before it has filled the gap
// must not leave those duplicates behind.
template <class E>
void openGap(TCleaningSimpleArray<E>& store, int at, int count) {
  const int oldSize = store.getSize();
  store.setSize(oldSize + count);
  store.moveElements(at + count, at, oldSize - at);
  if (at < oldSize) {
    for (int i = at; i < at + count; ++i) TCleaningSimpleArray<E>::Traits::empty(store.getAt(i));
  }
}

// Inserts what the enumeration yields before index (-1: the end), in its order. A known
// count makes room once; an unknown one (-1) opens one slot per element.
template <class E, class Enum>
void insertFromEnum(TCleaningSimpleArray<E>& store, int index, Enum& source) {
  const int count = source.count();
  int at = index == -1 ? store.getSize() : index;
  if (count < 0) {
    while (source.hasMore()) {
      E element = source.next();
      store.insertSpace(at, 1);
      store.getAt(at) = element;
      ++at;
    }
    return;
  }
  openGap(store, at, count);
  for (int i = 0; i < count; ++i) store.getAt(at + i) = source.next();
}

// Inserts the elements of an array (anything with size and getAt) before index (-1:
// the end), in its order. `sourceIsStore` says that the source is the array being
// filled, whose elements the gap has shifted.
template <class E, class Source>
void insertFromArray(TCleaningSimpleArray<E>& store, int index, const Source& source,
                     bool sourceIsStore) {
  const int count = source.size();
  const int at = index == -1 ? store.getSize() : index;
  openGap(store, at, count);
  for (int i = 0; i < count; ++i) {
    if (sourceIsStore) {
      store.getAt(at + i) = store.getAt(i < at ? i : i + count);
    } else {
      store.getAt(at + i) = E(source.getAt(i));
    }
  }
}

template <class E>
void exchange(TCleaningSimpleArray<E>& store, int a, int b) {
  E held = store.getAt(a);
  store.getAt(a) = store.getAt(b);
  store.getAt(b) = held;
}

// Sifts heap position p (1-based; position k is slot k-1) down within positions 1 to
// m. The right child is taken only when it compares strictly greater.
template <class E, class Compare>
void siftDown(TCleaningSimpleArray<E>& store, int p, int m, Compare& compare) {
  for (int c = 2 * p; c <= m; c = 2 * p) {
    if (c < m && compare(store.getAt(c), store.getAt(c - 1)) > 0) ++c;
    if (compare(store.getAt(p - 1), store.getAt(c - 1)) >= 0) return;
    exchange(store, p - 1, c - 1);
    p = c;
  }
}

// The in-place heapsort of both array kinds, ascending by `compare(a, b)` on element
// handles. The order of equal elements is this procedure's own: the build phase stops
// at position 2, since every pass of the second phase sifts the root first.
template <class E, class Compare>
void heapSort(TCleaningSimpleArray<E>& store, Compare compare) {
  const int n = store.getSize();
  if (n < 2) return;
  for (int p = n / 2; p >= 2; --p) siftDown(store, p, n, compare);
  for (int m = n; m > 1; --m) {
    siftDown(store, 1, m, compare);
    exchange(store, 0, m - 1);
  }
}

// The orderings of sort(bool) over element handles (P<> or PC<>). Nulls order before
// every object; otherwise the first element's own IComparable decides, and its checked
// cast raises CCastError for an element without one. A null second element is never
// handed to compareTo, whose argument must not be null.
template <class E>
int compareAscending(const E& a, const E& b) {
  if (!a) return b ? -1 : 0;
  const IComparable* comparable = castChecked<IComparable>(a.get());
  if (!b) return 1;
  return comparable->compareTo(b.get());
}

// Descending, with nulls after every object; the result's sign is negated without
// overflow.
template <class E>
int compareDescending(const E& a, const E& b) {
  if (!a) return b ? 1 : 0;
  const IComparable* comparable = castChecked<IComparable>(a.get());
  if (!b) return -1;
  const int result = comparable->compareTo(b.get());
  return (result < 0) - (result > 0);
}

}  // namespace arraydetail
}  // namespace ovra
