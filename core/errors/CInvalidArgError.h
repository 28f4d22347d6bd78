#pragma once

#include <typeinfo>

#include "core/errors/CObjectError.h"

namespace ovra {

// A method was given an argument it cannot work with.
//
//   throw CInvalidArgError(String("negative count"), String("CMemoryStream::read"), this, nullptr);
class CInvalidArgError : public CObjectError {
public:
  // An empty argument or method text is reported as "unspecified ..."; object and type
  // may be null.
  CInvalidArgError(const String& argument, const String& method, const IBase* object,
                   const std::type_info* type);
  CInvalidArgError(const CInvalidArgError& other) = default;

  P<CException> clone() const override;

private:
  String method;
  String argument;
};

}  // namespace ovra
