#pragma once

#include "core/collections/IArray.h"
#include "core/collections/IPartitionedBucket.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/CValueList.h"
#include "text/String.h"

namespace ovra {

// The partitioned bucket behind IPartitionedBucket: one CArray per partition, looked up
// by name in a value list, by default a case-insensitive one, so Net and NET are one
// partition, reported under the name it was made with; a bucket made case-sensitive
// keeps them apart. Operations on all partitions visit them in the list's name order
// (table order, not the order of creation). The bucket takes no lock; its owner guards
// it.
//
//   P<IPartitionedBucket> parts = CPartitionedBucket::create();
//   parts->add(String(L"Net"), object);
//   P<IEnum> all = parts->getEnum(String(String::Null()));
//   P<IPartitionedBucket> exact = CPartitionedBucket::create(true);  // Net != NET
class CPartitionedBucket : public CObject, public virtual IPartitionedBucket {
public:
  CPartitionedBucket();
  explicit CPartitionedBucket(bool caseSensitiveNames);
  CPartitionedBucket(const CPartitionedBucket&) = delete;
  CPartitionedBucket& operator=(const CPartitionedBucket&) = delete;

  static P<CPartitionedBucket> create();
  static P<CPartitionedBucket> create(bool caseSensitiveNames);

  void add(const String& partition, const P<IBase>& object) override;
  void addAll(const String& partition, IEnum& objects) override;
  bool remove(const String& partition, const P<IBase>& object) override;
  void removeAll(const String& partition, IEnum& objects) override;
  void clear(const String& partition) override;
  int size(const String& partition) const override;
  bool contains(const String& partition, const P<IBase>& object) const override;
  P<IEnum> getEnum(const String& partition) const override;
  P<IConstEnum> getConstEnum(const String& partition) const override;
  bool isEmpty(const String& partition) const override;
  void removeAll(const String& partition) override;
  void trimToSize(const String& partition) override;

private:
  // The partition's array, null when there is none.
  P<IArray> getPartition(const String& name) const;
  P<IArray> getOrMakePartition(const String& name, const char* method);

  CValueList partitions;
};

}  // namespace ovra
