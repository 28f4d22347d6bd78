#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/threads/ISignalFactory.h"

namespace ovra::win32 {

// The Windows signal factory, a registry singleton (getSignalFactory).
class CSignalFactory : public CObject, public virtual ISignalFactory {
public:
  static P<CSignalFactory> create();

  // A new CSignalImpl.
  P<ISignal> createSignal() override;
};

}  // namespace ovra::win32
