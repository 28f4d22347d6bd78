#pragma once

#include "core/collections/IConstEnum.h"
#include "core/collections/TMultiEnumParts.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

// The constant twin of CMultiEnum: it runs through constant enumerations in the order
// they were added, with the same locking, counting and reset rules.
//
//   P<CConstMultiEnum> all = CConstMultiEnum::create();
//   all->add(names.get());
class CConstMultiEnum : public CObject, public virtual IConstEnum {
public:
  CConstMultiEnum();

  static P<CConstMultiEnum> create();

  // Appends a part (not null), holding a reference to it, and takes its count at once.
  // Throws CInvalidObjectStateError once any enumeration call has been made.
  void add(IConstEnum* part);

  bool hasMore() override;
  int count() override;
  PC<IBase> next() const override;
  void reset() override;

private:
  PC<IBase> step();

  TMultiEnumParts<IConstEnum> parts;
};

}  // namespace ovra
