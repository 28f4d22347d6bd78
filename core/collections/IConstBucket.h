#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IConstEnum;

// An unordered view of a collection of constant objects: the same services as IBucket,
// with PC<> elements and constant enumerations. The collection itself can be changed;
// only its elements are read-only.
//
//   bucket->add(PC<IBase>(object));
//   P<IConstEnum> e = bucket->getConstEnum();
class IConstBucket : public virtual IBase {
public:
  virtual void add(const PC<IBase>& object) = 0;
  // A source with a known count must yield that many elements; its CEndOfEnumError
  // passes through otherwise.
  virtual void addAll(IConstEnum& source) = 0;
  virtual bool remove(const PC<IBase>& object) = 0;
  virtual void removeAll(IConstEnum& source) = 0;
  virtual void clear() = 0;
  virtual int size() const = 0;
  virtual bool contains(const PC<IBase>& object) const = 0;
  virtual P<IConstEnum> getConstEnum() const = 0;
  virtual bool isEmpty() const = 0;
  virtual void removeAll() = 0;
  virtual void trimToSize() = 0;
};

}  // namespace ovra
