#include "win32/system/information/WindowsDescription.h"

#include <windows.h>

#include "text/CStringFormat.h"

namespace ovra::win32 {

namespace {

// The editions of GetProductInfo's product types that have a name here.
const wchar_t* productInfoEdition(uint32_t productInfo) {
  switch (productInfo) {
    case 1: return L"Ultimate Edition";
    case 2: return L"Home Basic Edition";
    case 3: return L"Home Premium Edition";
    case 4: return L"Enterprise Edition";
    case 6: return L"Business Edition";
    case 7: return L"Standard Edition";
    case 8: return L"Datacenter Edition";
    case 9: return L"Small Business Server";
    case 10: return L"Enterprise Edition";
    case 11: return L"Starter Edition";
    case 12: return L"Datacenter Edition (core installation)";
    case 13: return L"Standard Edition (core installation)";
    case 14: return L"Enterprise Edition (core installation)";
    case 15: return L"Enterprise Edition for Itanium-based Systems";
    case 17: return L"Web Server Edition";
    case 18: return L"Cluster Server Edition";
    case 25: return L"Small Business Server Premium Edition";
    case 47: return L"Starter N Edition";
    case 48: return L"Professional";
    case 49: return L"Professional N Edition";
    case 66: return L"Starter E Edition";
    case 67: return L"Home Basic E Edition";
    case 68: return L"Premium E Edition";
    case 69: return L"Professional E Edition";
    case 70: return L"Enterprise E Edition";
    case 71: return L"Ultimate E Edition";
    default: return L"";
  }
}

// Product and edition of Windows 6.
String windows6(const WindowsFacts& facts, bool workstation) {
  String text;
  if (facts.minor == 0) {
    text = String(workstation ? L"Windows Vista " : L"Windows Server 2008 ");
  } else if (facts.minor == 1) {
    text = String(workstation ? L"Windows 7 " : L"Windows Server 2008 R2 ");
  } else if (facts.minor == 2) {
    text = String(facts.isWindows81 ? L"Windows 8.1 " : L"Windows 8 ");
  }
  return text + productInfoEdition(facts.productInfo);
}

// Product and edition of Windows 5.2: Server 2003 and its relatives, XP x64.
String windows52(const WindowsFacts& facts, bool workstation) {
  const auto has = [&](uint32_t suite) { return (facts.suiteMask & suite) != 0; };
  const bool x64 = facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
  String text;
  if (facts.isServerR2) {
    text = String(L"Windows Server 2003 R2, ");
  } else if (has(VER_SUITE_STORAGE_SERVER)) {
    text = String(L"Windows Storage Server 2003");
  } else if (has(VER_SUITE_WH_SERVER)) {
    text = String(L"Windows Home Server");
  } else if (workstation && x64) {
    text = String(L"Windows XP Professional x64 Edition");
  } else {
    text = String(L"Windows Server 2003, ");
  }
  if (workstation) return text;
  if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_IA64) {
    if (has(VER_SUITE_DATACENTER)) return text + L"Datacenter Edition for Itanium-based Systems";
    if (has(VER_SUITE_ENTERPRISE)) return text + L"Enterprise Edition for Itanium-based Systems";
    return text;
  }
  if (x64) {
    if (has(VER_SUITE_DATACENTER)) return text + L"Datacenter x64 Edition";
    if (has(VER_SUITE_ENTERPRISE)) return text + L"Enterprise x64 Edition";
    return text + L"Standard x64 Edition";
  }
  if (has(VER_SUITE_COMPUTE_SERVER)) return text + L"Compute Cluster Edition";
  if (has(VER_SUITE_DATACENTER)) return text + L"Datacenter Edition";
  if (has(VER_SUITE_ENTERPRISE)) return text + L"Enterprise Edition";
  if (has(VER_SUITE_BLADE)) return text + L"Web Edition";
  return text + L"Standard Edition";
}

}  // namespace

String describeWindows(const WindowsFacts& facts) {
  if (facts.platformId != VER_PLATFORM_WIN32_NT || facts.major < 5)
    return String(L"unsupported Windows verison. (Windows is older than W2000)");
  const bool workstation = facts.productType == VER_NT_WORKSTATION;
  String text(L"Microsoft ");
  if (facts.major == 6) {
    text = text + windows6(facts, workstation);
  } else if (facts.major == 5 && facts.minor == 2) {
    text = text + windows52(facts, workstation);
  } else if (facts.major == 5 && facts.minor == 1) {
    text = text + L"Windows XP " +
           ((facts.suiteMask & VER_SUITE_PERSONAL) ? L"Home Edition" : L"Professional");
  } else if (facts.major == 5 && facts.minor == 0) {
    text = text + L"Windows 2000 ";
    if (workstation) {
      text = text + L"Professional";
    } else if (facts.suiteMask & VER_SUITE_DATACENTER) {
      text = text + L"Datacenter Server";
    } else if (facts.suiteMask & VER_SUITE_ENTERPRISE) {
      text = text + L"Advanced Server";
    } else {
      text = text + L"Server";
    }
  }
  if (!facts.servicePack->isEmpty()) text = text + L" " + facts.servicePack;
  CStringFormat build(String(" (build %d)"));
  build.doInt(facts.build, false);
  text = text + build.getString();
  if (facts.major >= 6) {
    if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
      text = text + L", 64-bit";
    } else if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL) {
      text = text + L", 32-bit";
    }
  }
  return text;
}

}  // namespace ovra::win32
