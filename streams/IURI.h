#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

// The read interface of a parsed URI. toString (from IBase) gives the URI text.
//
//   P<IURI> copy = uri.clone();  // later changes to uri do not reach copy
class IURI : public virtual IBase {
public:
  // A new, independent copy of the URI (count 1, adopted by the result).
  virtual P<IURI> clone() const = 0;
};

}  // namespace ovra
