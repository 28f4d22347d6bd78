#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IConstEnum;
class IEnum;

// An unordered view of a collection of changeable objects. Elements are compared by
// identity (the same object), never by value, and may be null.
//
//   bucket->add(object);
//   if (bucket->contains(object)) bucket->remove(object);
class IBucket : public virtual IBase {
public:
  // The bucket holds one reference to the object.
  virtual void add(const P<IBase>& object) = 0;
  // Adds every element that the enumeration yields. A source with a known count must
  // yield that many; its CEndOfEnumError passes through otherwise.
  virtual void addAll(IEnum& source) = 0;
  // Removes the first element identical to the object; false when there is none.
  virtual bool remove(const P<IBase>& object) = 0;
  // Removes, as remove does, each element that the enumeration yields; absent ones are
  // ignored.
  virtual void removeAll(IEnum& source) = 0;
  // Releases every element; the capacity stays.
  virtual void clear() = 0;
  virtual int size() const = 0;
  virtual bool contains(const P<IBase>& object) const = 0;
  virtual P<IEnum> getEnum() const = 0;
  virtual P<IConstEnum> getConstEnum() const = 0;
  virtual bool isEmpty() const = 0;
  // The same as clear.
  virtual void removeAll() = 0;
  // Gives back the spare capacity; an empty bucket frees its block.
  virtual void trimToSize() = 0;
};

}  // namespace ovra
