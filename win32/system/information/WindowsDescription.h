#pragma once

#include <cstdint>

#include "text/String.h"

namespace ovra::win32 {

// What the description of a Windows is made of, as the running Windows tells it.
struct WindowsFacts {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platformId = 0;
  // wProductType (1: workstation) and wSuiteMask of OSVERSIONINFOEXW.
  uint32_t productType = 0;
  uint32_t suiteMask = 0;
  // szCSDVersion, such as "Service Pack 1"; empty without one.
  String servicePack;
  // wProcessorArchitecture of the native system information.
  uint32_t processorArchitecture = 0;
  // GetProductInfo's product type on Windows 6, 0 when there is none.
  uint32_t productInfo = 0;
  // Windows 6.2 is 8.1 in truth (it says 6.2 to programs that do not declare 8.1).
  bool isWindows81 = false;
  // GetSystemMetrics(SM_SERVERR2) is not 0.
  bool isServerR2 = false;
};

// The readable name of a Windows, such as
// "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 32-bit", or the
// text that says that Windows before 2000 or outside the NT family is not described.
String describeWindows(const WindowsFacts& facts);

}  // namespace ovra::win32
