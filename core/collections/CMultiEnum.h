#pragma once

#include "core/collections/IEnum.h"
#include "core/collections/TMultiEnumParts.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

// An enumeration that runs through its parts in the order they were added, skipping
// empty ones. Parts are added before the first enumeration call; after it the
// enumeration is locked. Its count is the sum of the parts' counts, -1 when any part
// cannot tell. A reset starts again from the first part but does not reset the parts.
//
//   P<CMultiEnum> all = CMultiEnum::create();
//   all->add(first.get());
//   all->add(second.get());
//   while (all->hasMore()) use(all->next());
class CMultiEnum : public CObject, public virtual IEnum {
public:
  CMultiEnum();

  static P<CMultiEnum> create();

  // Appends a part (not null), holding a reference to it, and takes its count at once.
  // Throws CInvalidObjectStateError once any enumeration call has been made.
  void add(IEnum* part);

  bool hasMore() override;
  int count() override;
  P<IBase> next() override;
  // The same step, handing the element out as a constant.
  PC<IBase> next() const override;
  void reset() override;

private:
  TMultiEnumParts<IEnum> parts;
};

}  // namespace ovra
