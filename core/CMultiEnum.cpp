#include "core/CMultiEnum.h"

#include "core/CEndOfEnumError.h"
#include "core/CInvalidObjectStateError.h"
#include "core/localize.h"

namespace ovra {

CMultiEnum::CMultiEnum() : parts(createArray()), index(0), total(0), locked(false) {}

P<CMultiEnum> CMultiEnum::create() { return P<CMultiEnum>::adopt(new CMultiEnum()); }

void CMultiEnum::add(IEnum* part) {
  if (locked) {
    throw CInvalidObjectStateError(
        localize(String("ovra.CMultiEnum.addLocked"),
                 String("No more sub enums can be added to a multi enum after one of its "
                        "IEnum methods has been called.")),
        this, nullptr);
  }
  parts->add(P<IBase>(part));
  const int partCount = part->count();
  if (partCount == -1) {
    total = -1;
  } else if (total != -1) {
    total += partCount;
  }
}

bool CMultiEnum::hasMore() {
  locked = true;
  advance();
  return current != nullptr;
}

int CMultiEnum::count() {
  locked = true;
  return total;
}

P<IBase> CMultiEnum::next() {
  locked = true;
  advance();
  if (!current) throw CEndOfEnumError(this, nullptr);
  return current->next();
}

// The constant next is const only to share the name with IEnum's; it steps as the
// other does.
PC<IBase> CMultiEnum::next() const { return const_cast<CMultiEnum*>(this)->next(); }

void CMultiEnum::reset() {
  locked = true;
  index = 0;
  current = nullptr;
}

void CMultiEnum::advance() {
  if (current && !current->hasMore()) {
    current = nullptr;
    ++index;
  }
  while (!current) {
    if (index >= parts->size()) return;
    current = P<IEnum>(dynamic_cast<IEnum*>(parts->getAt(index)));
    if (!current->hasMore()) {
      current = nullptr;
      ++index;
    }
  }
}

}  // namespace ovra
