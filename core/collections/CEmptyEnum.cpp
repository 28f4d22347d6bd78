#include "core/collections/CEmptyEnum.h"

#include "core/errors/CEndOfEnumError.h"

namespace ovra {

P<IEnum> makeEmptyEnum() {
  return P<IEnum>::adopt(new CEmptyEnum());
}

bool CEmptyEnum::hasMore() {
  return false;
}

int CEmptyEnum::count() {
  return 0;
}

P<IBase> CEmptyEnum::next() {
  throw CEndOfEnumError(this, nullptr);
}

PC<IBase> CEmptyEnum::next() const {
  throw CEndOfEnumError(this, nullptr);
}

void CEmptyEnum::reset() {}

}  // namespace ovra
