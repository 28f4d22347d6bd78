#pragma once

#include <typeinfo>

#include "core/errors/CObjectError.h"
#include "core/object/IBase.h"

namespace ovra {

// An operation that the object's class does not offer, such as decoding backwards in
// an encoding that cannot.
//
//   throw CMethodNotImplementedError(String(""), nullptr, nullptr);
class CMethodNotImplementedError : public CObjectError {
public:
  // An empty method is reported as "unspecified method"; object and type may be null.
  CMethodNotImplementedError(const String& method, const IBase* object, const std::type_info* type);
  CMethodNotImplementedError(const CMethodNotImplementedError& other) = default;

  P<CException> clone() const override;

private:
  String method;
};

}  // namespace ovra
