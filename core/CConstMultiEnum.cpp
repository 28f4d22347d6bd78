/*
 * Chains several enumerators into one that yields the items of each in the order they were added.
 * hasMore and step both go through advance, which leaves current at the first part with an item
 * left, or null at the end. The first call to hasMore, count, next or reset locks the object, and
 * add then throws.
 */
#include "core/CConstMultiEnum.h"

#include "core/CEndOfEnumError.h"
#include "core/CInvalidObjectStateError.h"
#include "core/localize.h"

namespace ovra {

CConstMultiEnum::CConstMultiEnum() : parts(createArray()), index(0), total(0), locked(false) {}

P<CConstMultiEnum> CConstMultiEnum::create() {
  return P<CConstMultiEnum>::adopt(new CConstMultiEnum());
}

void CConstMultiEnum::add(IConstEnum* part) {
  if (locked) {
    throw CInvalidObjectStateError(
        localize(String("ovra.CConstMultiEnum.addLocked"),
                 String("No more sub enums can be added to a multi enum after one of its "
                        "IConstEnum methods has been called.")),
        this, nullptr);
  }
  parts->add(P<IBase>(part));
  const int partCount = part->count();
  // One part that counts -1 fixes the total at -1 for good: 3, -1 and 2 give -1, not 4.
  if (partCount == -1) {
    total = -1;
  } else if (total != -1) {
    total += partCount;
  }
}

bool CConstMultiEnum::hasMore() {
  locked = true;
  advance();
  return current != nullptr;
}

int CConstMultiEnum::count() {
  locked = true;
  return total;
}

// Const only to share the name with IEnum's next; the step changes the state.
PC<IBase> CConstMultiEnum::next() const { return const_cast<CConstMultiEnum*>(this)->step(); }

void CConstMultiEnum::reset() {
  locked = true;
  index = 0;
  current = nullptr;
}

PC<IBase> CConstMultiEnum::step() {
  locked = true;
  advance();
  if (!current) throw CEndOfEnumError(this, nullptr);
  return current->next();
}

void CConstMultiEnum::advance() {
  if (current && !current->hasMore()) {
    current = nullptr;
    ++index;
  }
  while (!current) {
    if (index >= parts->size()) return;
    current = P<IConstEnum>(dynamic_cast<IConstEnum*>(parts->getAt(index)));
    // Empty parts are passed over here, so step can call next on current without asking again.
    if (!current->hasMore()) {
      current = nullptr;
      ++index;
    }
  }
}

}  // namespace ovra
