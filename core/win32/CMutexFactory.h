#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutexFactory.h"

namespace ovra::win32 {

// Makes critical-section mutexes and named Win32 mutexes.
class CMutexFactory : public CObject, public virtual IMutexFactory {
public:
  static P<CMutexFactory> create();

  P<IMutex> createMutex() override;
  P<IMutex> createGlobalMutex(const String& name) override;
};

}  // namespace ovra::win32
