#pragma once

#include <cstdint>

#include "core/collections/IArray.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/IEnum.h"
#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

// The ordered list of changeable objects behind IArray, over a cleaning array of P<>
// elements. Its enumerators hold the element store, not the array, and read it live.
//
//   P<IArray> list = createArray();
//   list->add(object);
//   P<IEnum> e = list->getReverseEnum();
class CArray : public CObject, public virtual IArray {
public:
  using Store = TCleaningSimpleArray<P<IBase>>;
  class CEnum;
  class CConstEnum;

  CArray();
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;

  // IBucket
  void add(const P<IBase>& object) override;
  void addAll(IEnum& source) override;
  bool remove(const P<IBase>& object) override;
  void removeAll(IEnum& source) override;
  void clear() override;
  int size() const override;
  bool contains(const P<IBase>& object) const override;
  P<IEnum> getEnum() const override;
  P<IConstEnum> getConstEnum() const override;
  bool isEmpty() const override;
  void removeAll() override;
  void trimToSize() override;

  // IArray
  void addAll(const IArray& source) override;
  void insert(int index, const P<IBase>& object) override;
  void insertAll(int index, IEnum& source) override;
  void insertAll(int index, const IArray& source) override;
  void insertBefore(const P<IBase>& existing, const P<IBase>& object) override;
  void insertAllBefore(const P<IBase>& existing, IEnum& source) override;
  void insertAllBefore(const P<IBase>& existing, const IArray& source) override;
  void removeAt(int index) override;
  void removeAll(const IArray& source) override;
  void moveTo(int index, const P<IBase>& object) override;
  void move(int to, int from) override;
  int indexOf(const P<IBase>& object) const override;
  int indexOfFrom(int start, const P<IBase>& object) const override;
  void setSize(int n) override;
  IBase* getAt(int index) const override;
  void setAt(int index, const P<IBase>& object) override;
  P<IEnum> getReverseEnum() const override;
  P<IConstEnum> getReverseConstEnum() const override;
  const IBase* getConstAt(int index) const override;
  void sort(CompareFunction compare, intptr_t context) override;
  void sort(bool ascending) override;

private:
  P<Store> store;
};

// The enumerator of an array's elements, first to last or last to first. It reads the
// live store at every call, so elements added or removed while it runs are seen or
// skipped by the places they take.
class CArray::CEnum : public CObject, public virtual IEnum {
public:
  CEnum(const P<Store>& store, bool reverse);

  bool hasMore() override;
  int count() override;
  P<IBase> next() override;
  PC<IBase> next() const override;
  void reset() override;

private:
  // The element at the position, then one step; throws CEndOfEnumError at the end.
  IBase* step() const;

  P<Store> store;
  mutable int position;
  bool reverse;
};

// The same walk handing out constant elements only.
class CArray::CConstEnum : public CObject, public virtual IConstEnum {
public:
  CConstEnum(const P<Store>& store, bool reverse);

  bool hasMore() override;
  int count() override;
  PC<IBase> next() const override;
  void reset() override;

private:
  P<Store> store;
  mutable int position;
  bool reverse;
};

}  // namespace ovra
