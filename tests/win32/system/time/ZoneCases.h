#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// The zone that the TZ variable selected for this Wine process ("Europe/Berlin"),
// empty when it is not set. The zone-dependent tests run once per zone.
inline std::string selectedZone() {
  char zone[64] = {};
  const DWORD length = GetEnvironmentVariableA("TZ", zone, sizeof(zone));
  return length > 0 && length < sizeof(zone) ? std::string(zone) : std::string();
}

}  // namespace testsupport
