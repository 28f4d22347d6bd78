#include "core/values/CInt.h"

namespace ovra {

CInt::CInt(int value) : value(value) {}

P<CInt> CInt::create(int value) {
  return P<CInt>::adopt(new CInt(value));
}

void CInt::setValue(int value) {
  this->value = value;
}

int CInt::getValue() const {
  return value;
}

}  // namespace ovra
