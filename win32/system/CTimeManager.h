#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/ITimeManager.h"

namespace ovra::win32 {

// The Windows time manager, a registry singleton (getTimeManager). It keeps no state:
// the time is read from Windows on every call, from any thread.
class CTimeManager : public CObject, public virtual ITimeManager {
public:
  static P<CTimeManager> create();

  int64_t getTimeMs() override;
  int64_t getTimeUs() override;
};

}  // namespace ovra::win32
