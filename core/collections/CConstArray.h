#pragma once

#include <cstdint>

#include "core/collections/IConstArray.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

// The ordered list of constant objects behind IConstArray, over a cleaning array of
// PC<> elements; it behaves as CArray does in every operation it shares.
//
//   P<CConstArray> list = makeEmptyConstArray();
//   list->add(PC<IBase>(object));
class CConstArray : public CObject, public virtual IConstArray {
public:
  using Store = TCleaningSimpleArray<PC<IBase>>;
  class CConstEnum;

  CConstArray();
  CConstArray(const CConstArray&) = delete;
  CConstArray& operator=(const CConstArray&) = delete;

  // IConstBucket
  void add(const PC<IBase>& object) override;
  void addAll(IConstEnum& source) override;
  bool remove(const PC<IBase>& object) override;
  void removeAll(IConstEnum& source) override;
  void clear() override;
  int size() const override;
  bool contains(const PC<IBase>& object) const override;
  P<IConstEnum> getConstEnum() const override;
  bool isEmpty() const override;
  void removeAll() override;
  void trimToSize() override;

  // IConstArray
  void insert(int index, const PC<IBase>& object) override;
  void insertAll(int index, IConstEnum& source) override;
  void insertAll(int index, const IConstArray& source) override;
  void insertAll(int index, const IArray& source) override;
  void insertBefore(const PC<IBase>& existing, const PC<IBase>& object) override;
  void insertAllBefore(const PC<IBase>& existing, IConstEnum& source) override;
  void insertAllBefore(const PC<IBase>& existing, const IConstArray& source) override;
  void insertAllBefore(const PC<IBase>& existing, const IArray& source) override;
  void removeAt(int index) override;
  void moveTo(int index, const PC<IBase>& object) override;
  void move(int to, int from) override;
  int indexOf(const PC<IBase>& object) const override;
  int indexOfFrom(int start, const PC<IBase>& object) const override;
  void setSize(int n) override;
  const IBase* getAt(int index) const override;
  void setAt(int index, const PC<IBase>& object) override;
  const IBase* getConstAt(int index) const override;
  void sort(CompareFunction compare, intptr_t context) override;
  void sort(bool ascending) override;

private:
  P<Store> store;
};

// The enumerator of a constant array's elements, first to last, over the live store.
class CConstArray::CConstEnum : public CObject, public virtual IConstEnum {
public:
  explicit CConstEnum(const P<Store>& store);

  bool hasMore() override;
  int count() override;
  PC<IBase> next() const override;
  void reset() override;

private:
  P<Store> store;
  mutable int position;
};

// A new empty constant array, as the class.
P<CConstArray> makeEmptyConstArray();

}  // namespace ovra
