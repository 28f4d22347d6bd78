#include "core/collections/CPartitionedBucket.h"

#include "core/collections/CConstMultiEnum.h"
#include "core/collections/CEmptyEnum.h"
#include "core/collections/CMultiEnum.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/IEnum.h"
#include "core/collections/nextAs.h"
#include "core/errors/CInvalidArgError.h"

namespace ovra {

namespace {

// Calls visit(name) for each partition name in the list's order until it returns false.
template <class F>
void forEachName(const CValueList& partitions, F&& visit) {
  P<IConstEnum> names = partitions.getNames();
  while (names->hasMore()) {
    if (!visit(String(nextAs<IString>(names)))) return;
  }
}

}  // namespace

CPartitionedBucket::CPartitionedBucket() : partitions(false) {}

CPartitionedBucket::CPartitionedBucket(bool caseSensitiveNames) : partitions(caseSensitiveNames) {}

P<CPartitionedBucket> CPartitionedBucket::create() {
  return P<CPartitionedBucket>::adopt(new CPartitionedBucket());
}

P<CPartitionedBucket> CPartitionedBucket::create(bool caseSensitiveNames) {
  return P<CPartitionedBucket>::adopt(new CPartitionedBucket(caseSensitiveNames));
}

P<IArray> CPartitionedBucket::getPartition(const String& name) const {
  P<IBase> partition = partitions.get(name);
  return P<IArray>(dynamic_cast<IArray*>(partition.get()));
}

P<IArray> CPartitionedBucket::getOrMakePartition(const String& name, const char* method) {
  // A partition under the null name could never be named on its own: the null name
  // means all partitions, and the walks over them would apply to it again.
  if (name->isNull()) {
    throw CInvalidArgError(String("the partition name is null"), String(method), this, nullptr);
  }
  P<IArray> partition = getPartition(name);
  if (!partition) {
    partition = createArray();
    partitions.set(name, partition);
  }
  return partition;
}

void CPartitionedBucket::add(const String& partition, const P<IBase>& object) {
  getOrMakePartition(partition, "CPartitionedBucket::add")->add(object);
}

void CPartitionedBucket::addAll(const String& partition, IEnum& objects) {
  getOrMakePartition(partition, "CPartitionedBucket::addAll")->addAll(objects);
}

bool CPartitionedBucket::remove(const String& partition, const P<IBase>& object) {
  if (partition->isNull()) {
    bool removed = false;
    forEachName(partitions, [&](const String& name) {
      removed = remove(name, object) || removed;
      return true;
    });
    return removed;
  }
  P<IArray> array = getPartition(partition);
  return array && array->remove(object);
}

void CPartitionedBucket::removeAll(const String& partition, IEnum& objects) {
  if (partition->isNull()) {
    // The enumeration can be walked once only: its elements are taken first, so that
    // every partition loses them, not only the first one visited.
    P<IArray> drained;
    forEachName(partitions, [&](const String& name) {
      if (!drained) {
        drained = createArray();
        drained->addAll(objects);
      }
      removeAll(name, *drained->getEnum());
      return true;
    });
    return;
  }
  if (P<IArray> array = getPartition(partition)) array->removeAll(objects);
}

void CPartitionedBucket::clear(const String& partition) {
  if (partition->isNull()) {
    partitions.clear();
  } else {
    partitions.remove(partition);
  }
}

int CPartitionedBucket::size(const String& partition) const {
  if (partition->isNull()) {
    int total = 0;
    forEachName(partitions, [&](const String& name) {
      total += size(name);
      return true;
    });
    return total;
  }
  P<IArray> array = getPartition(partition);
  return array ? array->size() : 0;
}

bool CPartitionedBucket::contains(const String& partition, const P<IBase>& object) const {
  if (partition->isNull()) {
    bool found = false;
    forEachName(partitions, [&](const String& name) {
      found = contains(name, object);
      return !found;
    });
    return found;
  }
  P<IArray> array = getPartition(partition);
  return array && array->contains(object);
}

P<IEnum> CPartitionedBucket::getEnum(const String& partition) const {
  if (partition->isNull()) {
    P<CMultiEnum> all = CMultiEnum::create();
    forEachName(partitions, [&](const String& name) {
      all->add(getEnum(name).get());
      return true;
    });
    return all;
  }
  P<IArray> array = getPartition(partition);
  return array ? array->getEnum() : makeEmptyEnum();
}

P<IConstEnum> CPartitionedBucket::getConstEnum(const String& partition) const {
  if (partition->isNull()) {
    P<CConstMultiEnum> all = CConstMultiEnum::create();
    forEachName(partitions, [&](const String& name) {
      all->add(getConstEnum(name).get());
      return true;
    });
    return all;
  }
  P<IArray> array = getPartition(partition);
  return array ? array->getConstEnum() : P<IConstEnum>(makeEmptyEnum());
}

bool CPartitionedBucket::isEmpty(const String& partition) const {
  if (partition->isNull()) {
    bool empty = true;
    forEachName(partitions, [&](const String& name) {
      empty = isEmpty(name);
      return empty;
    });
    return empty;
  }
  P<IArray> array = getPartition(partition);
  return !array || array->isEmpty();
}

void CPartitionedBucket::removeAll(const String& partition) {
  clear(partition);
}

void CPartitionedBucket::trimToSize(const String& partition) {
  if (partition->isNull()) {
    forEachName(partitions, [&](const String& name) {
      trimToSize(name);
      return true;
    });
    return;
  }
  if (P<IArray> array = getPartition(partition)) array->trimToSize();
}

}  // namespace ovra
