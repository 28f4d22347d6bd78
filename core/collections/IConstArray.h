#pragma once

#include <cstdint>

#include "core/collections/IConstBucket.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IArray;
class IConstEnum;

// An ordered list of constant objects: IArray's services with PC<> elements. Either
// kind of array serves as a source. Indexes are not checked, as for IArray.
//
//   P<IConstArray> list = createEmptyConstArray();
//   list->insertAll(-1, *otherArray);
class IConstArray : public virtual IConstBucket {
public:
  using CompareFunction = int (*)(const PC<IBase>* a, const PC<IBase>* b, intptr_t context);

  virtual void insert(int index, const PC<IBase>& object) = 0;
  // A source with a known count must yield that many elements; its CEndOfEnumError
  // passes through otherwise, and the slots made for the missing elements stay null.
  virtual void insertAll(int index, IConstEnum& source) = 0;
  virtual void insertAll(int index, const IConstArray& source) = 0;
  virtual void insertAll(int index, const IArray& source) = 0;
  virtual void insertBefore(const PC<IBase>& existing, const PC<IBase>& object) = 0;
  virtual void insertAllBefore(const PC<IBase>& existing, IConstEnum& source) = 0;
  virtual void insertAllBefore(const PC<IBase>& existing, const IConstArray& source) = 0;
  virtual void insertAllBefore(const PC<IBase>& existing, const IArray& source) = 0;
  virtual void removeAt(int index) = 0;
  virtual void moveTo(int index, const PC<IBase>& object) = 0;
  virtual void move(int to, int from) = 0;
  virtual int indexOf(const PC<IBase>& object) const = 0;
  virtual int indexOfFrom(int start, const PC<IBase>& object) const = 0;
  virtual void setSize(int n) = 0;
  virtual int size() const = 0;
  virtual const IBase* getAt(int index) const = 0;
  virtual void setAt(int index, const PC<IBase>& object) = 0;
  virtual const IBase* getConstAt(int index) const = 0;
  virtual void sort(CompareFunction compare, intptr_t context) = 0;
  virtual void sort(bool ascending) = 0;
};

// A new empty constant array; the empty result of several enumerations.
P<IConstArray> createEmptyConstArray();

}  // namespace ovra
