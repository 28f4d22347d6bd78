#include "core/collections/CMultiEnum.h"

#include "core/errors/CEndOfEnumError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/localize.h"

namespace ovra {

CMultiEnum::CMultiEnum() {}

P<CMultiEnum> CMultiEnum::create() {
  return P<CMultiEnum>::adopt(new CMultiEnum());
}

void CMultiEnum::add(IEnum* part) {
  if (parts.isLocked()) {
    throw CInvalidObjectStateError(
        localize(String("ovra.CMultiEnum.addLocked"),
                 String("No more sub enums can be added to a multi enum after one of its "
                        "IEnum methods has been called.")),
        this, nullptr);
  }
  parts.add(part);
}

bool CMultiEnum::hasMore() {
  parts.lock();
  return parts.advance() != nullptr;
}

int CMultiEnum::count() {
  parts.lock();
  return parts.getTotal();
}

P<IBase> CMultiEnum::next() {
  parts.lock();
  IEnum* current = parts.advance();
  if (!current) throw CEndOfEnumError(this, nullptr);
  return current->next();
}

// The constant next is const only to share the name with IEnum's; it steps as the
// other does.
PC<IBase> CMultiEnum::next() const {
  return const_cast<CMultiEnum*>(this)->next();
}

void CMultiEnum::reset() {
  parts.lock();
  parts.rewind();
}

}  // namespace ovra
