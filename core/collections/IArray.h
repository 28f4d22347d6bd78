#pragma once

#include <cstdint>

#include "core/collections/IBucket.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IConstEnum;
class IEnum;

// An ordered list of changeable objects: the library's general-purpose collection for
// results of several elements. Elements are compared by identity and may be null.
// Indexes are not checked: callers keep them within 0 to size()-1, or 0 to size() for
// an insertion point, where -1 also means the end.
//
//   P<IArray> list = createArray();
//   list->add(a);
//   list->insert(0, b);        // [b, a]
//   list->sort(true);          // through IComparable, nulls first
class IArray : public virtual IBucket {
public:
  // A caller's ordering: negative, 0 or positive as *a orders before, with or after
  // *b. The context is passed through unchanged.
  using CompareFunction = int (*)(const P<IBase>* a, const P<IBase>* b, intptr_t context);

  using IBucket::addAll;
  using IBucket::removeAll;

  // Appends every element of the source, in its order.
  virtual void addAll(const IArray& source) = 0;
  // Inserts before the element at index.
  virtual void insert(int index, const P<IBase>& object) = 0;
  // Inserts the enumeration's elements, in their order, before the element at index. A
  // source with a known count must yield that many; its CEndOfEnumError passes through
  // otherwise, and the slots made for the missing elements stay null.
  virtual void insertAll(int index, IEnum& source) = 0;
  virtual void insertAll(int index, const IArray& source) = 0;
  // Inserts before the first element identical to `existing`, at the end when absent.
  virtual void insertBefore(const P<IBase>& existing, const P<IBase>& object) = 0;
  virtual void insertAllBefore(const P<IBase>& existing, IEnum& source) = 0;
  virtual void insertAllBefore(const P<IBase>& existing, const IArray& source) = 0;
  virtual void removeAt(int index) = 0;
  // For each element of the source, from its last to its first, removes the first
  // identical element of this array.
  virtual void removeAll(const IArray& source) = 0;
  // Moves the object, when present, before the element at index; inserts it there
  // otherwise.
  virtual void moveTo(int index, const P<IBase>& object) = 0;
  // Moves the element at `from` before the element that stands at `to`.
  virtual void move(int to, int from) = 0;
  // The index of the first identical element, -1 when absent.
  virtual int indexOf(const P<IBase>& object) const = 0;
  // The same search from `start` on; -1 when start is not below the size.
  virtual int indexOfFrom(int start, const P<IBase>& object) const = 0;
  // New slots hold null; cut-off elements are released.
  virtual void setSize(int n) = 0;
  virtual int size() const = 0;
  // The element without a reference added: the caller keeps a handle of its own when
  // it needs the object beyond the array's next change.
  virtual IBase* getAt(int index) const = 0;
  virtual void setAt(int index, const P<IBase>& object) = 0;
  virtual P<IEnum> getReverseEnum() const = 0;
  virtual P<IConstEnum> getReverseConstEnum() const = 0;
  virtual const IBase* getConstAt(int index) const = 0;
  // Sorts in place, ascending by the comparison. Equal elements end in the order that
  // the library's heapsort gives; the sort is not stable. An exception of the
  // comparison passes through and leaves every element in the array.
  virtual void sort(CompareFunction compare, intptr_t context) = 0;
  // Sorts through IComparable: ascending with nulls first, or descending with nulls
  // last. Throws CCastError at the first element that compares and is no IComparable.
  virtual void sort(bool ascending) = 0;
};

// A new empty array.
P<IArray> createArray();

// The forward enumeration of the array.
P<IEnum> getEnum(const P<IArray>& array);

}  // namespace ovra
