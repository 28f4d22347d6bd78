#pragma once

#include <typeinfo>

#include "core/errors/CObjectError.h"

namespace ovra {

// A checked cast found no such interface on the object; the error's type is the
// object's own class.
//
//   catch (const CCastError& e) { log(e.getDescription()); }  // "Error casting a '...
class CCastError : public CObjectError {
public:
  // The object must not be null.
  CCastError(const IBase* object, const std::type_info& targetType);
  CCastError(const CCastError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
