#pragma once

#include <cstdint>

#include "core/collections/IConstEnum.h"
#include "core/collections/TSimpleHashTable.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/IValueList.h"
#include "text/String.h"

namespace ovra {

// The property bag behind IValueList, on the library's own chained hash table. A
// case-insensitive list keys its entries by the lower-case copy of the name, so Width
// and WIDTH are one entry, reported under the form in which it was first set. The list
// takes no lock; owners that share one guard it themselves.
//
//   CValueList texts(true);
//   texts.set(String("ovra.key"), String(L"text").getPointer());
//   String text = texts.getString(String("ovra.key"));  // the null string when absent
class CValueList : public CObject, public virtual IValueList {
public:
  struct Entry {
    String name;
    P<IBase> value;
  };
  using Table = TSimpleHashTable<String, Entry>;
  class CNameEnum;

  explicit CValueList(bool caseSensitive);
  // An empty list that is then assigned the other.
  explicit CValueList(const IValueList& other);
  CValueList(const CValueList& other);
  CValueList& operator=(const CValueList&) = delete;

  static P<CValueList> create(bool caseSensitive);
  static P<CValueList> create(const IValueList& other);

  bool isCaseSensitive() const override;
  bool has(const String& name) const override;
  P<IBase> get(const String& name) const override;
  bool getBool(const String& name, bool def) const override;
  int getInt(const String& name, int def) const override;
  int64_t getInt64(const String& name, int64_t def) const override;
  float getFloat(const String& name, float def) const override;
  double getDouble(const String& name, double def) const override;
  String getString(const String& name, const String& def) const override;
  P<IURI> getURI(const String& name, const P<IURI>& def) const override;
  P<IValueList> getValueList(const String& name, const P<IValueList>& def) const override;
  P<IArray> getArray(const String& name) const override;
  using IValueList::set;
  bool set(const String& name, P<IBase> value) override;
  bool setInt(const String& name, int value) override;
  bool setInt64(const String& name, int64_t value) override;
  bool setBool(const String& name, bool value) override;
  bool setDouble(const String& name, double value) override;
  bool setFloat(const String& name, float value) override;
  bool setArray(const String& name, P<IArray> values) override;
  bool remove(const String& name) override;
  void clear() override;
  P<IConstEnum> getNames() const override;
  P<IValueList> clone() const override;
  IValueList& assign(const IValueList& other) override;

  // The stored string, or the null string when the name is absent or holds no string.
  String getString(const String& name) const;

  // The hash table itself, read-only: its bucket count and chains, for diagnostics.
  const Table& getTable() const { return table; }

private:
  // The name itself, or its lower-case copy in a case-insensitive list.
  String keyOf(const String& name) const;

  Table table;
  bool caseSensitive;
};

// The names of a list in table order: bucket by bucket, each chain from its head. It
// holds a reference to the list, which keeps a list made by create alive (a list held
// by value must still outlive it). A change of the list's entries (not of their
// values) ends the walk: after one, hasMore is false and next throws CEndOfEnumError
// until a reset starts again over the current entries.
class CValueList::CNameEnum : public CObject, public virtual IConstEnum {
public:
  explicit CNameEnum(const CValueList& owner);

  bool hasMore() override;
  // -1: the walk does not tell its length.
  int count() override;
  PC<IBase> next() const override;
  void reset() override;

private:
  // Moves to the next node; false when there is none.
  bool advance() const;
  bool isStale() const;

  mutable bool more;
  PC<CValueList> list;
  const Table* table;
  Table::Node* const* buckets;
  int bucketCount;
  mutable int bucket;
  mutable Table::Node* node;
  uint32_t changeCount;
};

}  // namespace ovra
