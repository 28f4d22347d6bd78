#include "core/values/CFloat.h"

namespace ovra {

CFloat::CFloat(float value) : value(value) {}

P<CFloat> CFloat::create(float value) {
  return P<CFloat>::adopt(new CFloat(value));
}

void CFloat::setValue(float value) {
  this->value = value;
}

float CFloat::getValue() const {
  return value;
}

}  // namespace ovra
