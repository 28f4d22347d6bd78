#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/threads/ISignal.h"

namespace ovra::win32 {

// A signal over a manual-reset Windows event, which it owns.
class CSignalImpl : public CObject, public virtual ISignal {
public:
  static P<CSignalImpl> create();

  // Throws CError when Windows makes no event.
  CSignalImpl();
  ~CSignalImpl() override;
  CSignalImpl(const CSignalImpl&) = delete;
  CSignalImpl& operator=(const CSignalImpl&) = delete;

  void set() override;
  void reset() override;
  bool isSet() override;
  // A time-out and a failed wait both give false. Any negative time-out waits without
  // limit; one past the longest that Windows can wait for is that longest.
  bool wait(int64_t milliseconds) override;

  // The WaitForSingleObject time-out for a wait of `milliseconds` (INFINITE for none).
  static uint32_t waitTimeout(int64_t milliseconds);

private:
  void* event;
};

}  // namespace ovra::win32
