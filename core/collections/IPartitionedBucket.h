#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

class IConstEnum;
class IEnum;

// Objects kept in named partitions, each an ordered bucket of its own. Every operation
// of IBucket comes with a partition name in front; the null string (String::Null) names
// all partitions at once, while the empty string is an ordinary name. An operation on a
// partition that does not exist does nothing and gives the neutral answer (false, 0,
// true for isEmpty, an empty enumeration).
//
//   bucket->add(String(L"Net"), adapter);
//   int all = bucket->size(String(String::Null()));
class IPartitionedBucket : public virtual IBase {
public:
  // Makes the partition when it does not exist. Both need a partition name: a null
  // one throws CInvalidArgError.
  virtual void add(const String& partition, const P<IBase>& object) = 0;
  virtual void addAll(const String& partition, IEnum& objects) = 0;
  // Removes the first identical element; all partitions: from each of them. True when
  // any element was removed.
  virtual bool remove(const String& partition, const P<IBase>& object) = 0;
  // Removes, as remove does, each element that the enumeration yields; all partitions:
  // the same elements from each of them.
  virtual void removeAll(const String& partition, IEnum& objects) = 0;
  // Removes the partition itself; all partitions: leaves none.
  virtual void clear(const String& partition) = 0;
  // All partitions: the sum of their sizes.
  virtual int size(const String& partition) const = 0;
  virtual bool contains(const String& partition, const P<IBase>& object) const = 0;
  // All partitions: one enumeration running through each partition in turn.
  virtual P<IEnum> getEnum(const String& partition) const = 0;
  virtual P<IConstEnum> getConstEnum(const String& partition) const = 0;
  virtual bool isEmpty(const String& partition) const = 0;
  // The same as clear.
  virtual void removeAll(const String& partition) = 0;
  virtual void trimToSize(const String& partition) = 0;
};

}  // namespace ovra
