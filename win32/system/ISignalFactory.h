#pragma once

#include "core/IBase.h"
#include "core/P.h"

namespace ovra {

class ISignal;

// Makes signals; the global factory is getSignalFactory().
class ISignalFactory : public virtual IBase {
public:
  // A new signal, not set.
  virtual P<ISignal> createSignal() = 0;
};

}  // namespace ovra
