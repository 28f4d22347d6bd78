#include "core/values/CDouble.h"

namespace ovra {

CDouble::CDouble(double value) : value(value) {}

P<CDouble> CDouble::create(double value) {
  return P<CDouble>::adopt(new CDouble(value));
}

void CDouble::setValue(double value) {
  this->value = value;
}

double CDouble::getValue() const {
  return value;
}

}  // namespace ovra
