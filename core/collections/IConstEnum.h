#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// A walk over the elements of a collection, handing them out for reading. Elements may
// be null: a null element is handed out as a null handle and counts for hasMore.
//
//   P<IConstEnum> e = array->getConstEnum();
//   while (e->hasMore()) use(e->next());
class IConstEnum : public virtual IBase {
public:
  // Whether next would yield an element.
  virtual bool hasMore() = 0;
  // The number of elements of the whole enumeration (not of those left), or -1 when it
  // cannot be told.
  virtual int count() = 0;
  // The current element, with a reference added, and a step forward; throws
  // CEndOfEnumError when no element is left. It does step the enumeration: it is
  // const-qualified only so that IEnum can offer a next of the same name that hands
  // the element out as a changeable object. Both share one position.
  virtual PC<IBase> next() const = 0;
  // Starts the enumeration again, as far as the class allows.
  virtual void reset() = 0;
};

}  // namespace ovra
