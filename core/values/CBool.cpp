#include "core/values/CBool.h"

namespace ovra {

CBool::CBool(bool value) : value(value) {}

P<CBool> CBool::create(bool value) {
  return P<CBool>::adopt(new CBool(value));
}

void CBool::setValue(bool value) {
  this->value = value;
}

bool CBool::getValue() const {
  return value;
}

}  // namespace ovra
