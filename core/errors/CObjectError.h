#pragma once

#include <typeinfo>

#include "core/errors/CError.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// An error concerning an object or a class: the texts name the object (its toString)
// or the class. "%OBJECTDESC%" in the description is replaced by that name, or by
// "unknown object" when there is neither. The error
// keeps the object alive as long as it (or a clone of it) lives.
//
//   throw CObjectError(this, nullptr, String("cannot change %OBJECTDESC%"));
class CObjectError : public CError {
public:
  // Any of the three may be absent (null object, null type, null description). Without
  // a type the object's own run-time type is kept.
  CObjectError(const IBase* object, const std::type_info* type, const String& description);
  CObjectError(const CObjectError& other) = default;

  P<CException> clone() const override;

  // The object concerned, or null; borrowed from the error.
  const IBase* getObject() const { return object.get(); }
  // The class concerned, or null.
  const std::type_info* getType() const { return type; }

protected:
  // "object: " + the object's text, else "object class: " + the type's name, else the
  // default.
  String describeObject(const String& defaultText) const;

private:
  PC<IBase> object;
  const std::type_info* type;
};

}  // namespace ovra
