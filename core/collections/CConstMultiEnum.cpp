#include "core/collections/CConstMultiEnum.h"

#include "core/errors/CEndOfEnumError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/localize.h"

namespace ovra {

CConstMultiEnum::CConstMultiEnum() {}

P<CConstMultiEnum> CConstMultiEnum::create() {
  return P<CConstMultiEnum>::adopt(new CConstMultiEnum());
}

void CConstMultiEnum::add(IConstEnum* part) {
  if (parts.isLocked()) {
    throw CInvalidObjectStateError(
        localize(String("ovra.CConstMultiEnum.addLocked"),
                 String("No more sub enums can be added to a multi enum after one of its "
                        "IConstEnum methods has been called.")),
        this, nullptr);
  }
  parts.add(part);
}

bool CConstMultiEnum::hasMore() {
  parts.lock();
  return parts.advance() != nullptr;
}

int CConstMultiEnum::count() {
  parts.lock();
  return parts.getTotal();
}

// Const only to share the name with IEnum's next; the step changes the state.
PC<IBase> CConstMultiEnum::next() const {
  return const_cast<CConstMultiEnum*>(this)->step();
}

void CConstMultiEnum::reset() {
  parts.lock();
  parts.rewind();
}

PC<IBase> CConstMultiEnum::step() {
  parts.lock();
  IConstEnum* current = parts.advance();
  if (!current) throw CEndOfEnumError(this, nullptr);
  return current->next();
}

}  // namespace ovra
