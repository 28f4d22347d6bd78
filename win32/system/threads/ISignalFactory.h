#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class ISignal;

// Makes signals; the global factory is getSignalFactory().
class ISignalFactory : public virtual IBase {
public:
  // A new signal, not set.
  virtual P<ISignal> createSignal() = 0;
};

}  // namespace ovra
