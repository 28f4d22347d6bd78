#pragma once

#include "core/CObject.h"
#include "core/IMutexFactory.h"
#include "core/P.h"

namespace ovra::win32 {

// Makes critical-section mutexes and named Win32 mutexes.
class CMutexFactory : public CObject, public virtual IMutexFactory {
public:
  static P<CMutexFactory> create();

  P<IMutex> createMutex() override;
  P<IMutex> createGlobalMutex(const String& name) override;
};

}  // namespace ovra::win32
