#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// The library's clock. Times are signed 64-bit counts of microseconds since
// 1900-01-01 00:00:00 UTC, without leap seconds; "Ms" forms count milliseconds.
//
//   int64_t now = getTimeManager()->getTimeMs();
class ITimeManager : public virtual IBase {
public:
  // The current time in milliseconds: getTimeUs() / 1,000.
  virtual int64_t getTimeMs() = 0;
  // The current time in microseconds.
  virtual int64_t getTimeUs() = 0;
};

}  // namespace ovra
