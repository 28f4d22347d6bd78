#include "core/values/CInt64.h"

namespace ovra {

CInt64::CInt64(int64_t value) : value(value) {}

P<CInt64> CInt64::create(int64_t value) {
  return P<CInt64>::adopt(new CInt64(value));
}

void CInt64::setValue(int64_t value) {
  this->value = value;
}

int64_t CInt64::getValue() const {
  return value;
}

}  // namespace ovra
