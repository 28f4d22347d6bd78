/*
 * Checks the text that describeWindows makes from a WindowsFacts value, without asking the running
 * system for its version. The facts helper fills in an ordinary machine, a test changes the few
 * fields it is about, and describe turns the result into a std::wstring for comparison. Most cases
 * are tables of facts and exact texts. The text is put together in a fixed order: "Microsoft",
 * product name, edition, service pack, build and, from Windows 6 on, the bitness.
 */
#include "win32/system/information/WindowsDescription.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

// The SDK macros as uint32_t, the type of the parameters of the facts helper.
constexpr uint32_t kWorkstation = VER_NT_WORKSTATION;
constexpr uint32_t kServer = VER_NT_SERVER;
constexpr uint32_t kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr uint32_t kX64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr uint32_t kItanium = PROCESSOR_ARCHITECTURE_IA64;

// By default an x86 workstation of the NT family with no suites and build 1234. The fields not set
// here, such as productInfo, servicePack, isWindows81 and isServerR2, keep the defaults of
// WindowsFacts, and the tests set them afterwards where they matter.
WindowsFacts facts(uint32_t major, uint32_t minor, uint32_t productType = kWorkstation,
                   uint32_t suiteMask = 0, uint32_t architecture = kX86) {
  WindowsFacts f;
  f.major = major;
  f.minor = minor;
  f.build = 1234;
  f.platformId = VER_PLATFORM_WIN32_NT;
  f.productType = productType;
  f.suiteMask = suiteMask;
  f.processorArchitecture = architecture;
  return f;
}

std::wstring describe(const WindowsFacts& f) {
  return testsupport::wide(describeWindows(f));
}

// One table line; the expected text is also printed on a failure, to show which line it was.
struct Row {
  WindowsFacts facts;
  const wchar_t* expected;
};

// The expected texts have two blanks before "(build": one follows the product name and one
// precedes the bracket, and with no edition nothing stands between them. From 6.2 on the product
// type makes no difference to the text, while for 6.0 and 6.1 it selects the server name.
TEST(WindowsDescriptionTest, NamesTheProductsOfWindows6) {
  // Windows 8.1 is recognised by its flag on version 6.2, not by the minor version: the 6.3 row
  // below gets no product name at all.
  WindowsFacts eightOne = facts(6, 2);
  eightOne.isWindows81 = true;
  WindowsFacts eightOneServer = facts(6, 2, kServer);
  eightOneServer.isWindows81 = true;
  const std::vector<Row> rows = {
      {facts(6, 0), L"Microsoft Windows Vista  (build 1234), 32-bit"},
      {facts(6, 0, kServer), L"Microsoft Windows Server 2008  (build 1234), 32-bit"},
      {facts(6, 1), L"Microsoft Windows 7  (build 1234), 32-bit"},
      {facts(6, 1, kServer), L"Microsoft Windows Server 2008 R2  (build 1234), 32-bit"},
      {facts(6, 2), L"Microsoft Windows 8  (build 1234), 32-bit"},
      {facts(6, 2, kServer), L"Microsoft Windows 8  (build 1234), 32-bit"},
      {eightOne, L"Microsoft Windows 8.1  (build 1234), 32-bit"},
      {eightOneServer, L"Microsoft Windows 8.1  (build 1234), 32-bit"},
      {facts(6, 3), L"Microsoft  (build 1234), 32-bit"},
      {facts(6, 4, kServer), L"Microsoft  (build 1234), 32-bit"},
  };
  for (const Row& row : rows) EXPECT_EQ(describe(row.facts), row.expected) << row.expected;
}

// Goes through product types on Windows 7. Several types share a text, such as 4 and 10, and a
// type without a name adds nothing, so the description stays complete.
TEST(WindowsDescriptionTest, AppendsTheEditionOfEveryProductTypeWithAName) {
  struct Edition {
    uint32_t type;
    const wchar_t* text;
  };
  const std::vector<Edition> editions = {
      {1, L"Ultimate Edition"},
      {2, L"Home Basic Edition"},
      {3, L"Home Premium Edition"},
      {4, L"Enterprise Edition"},
      {6, L"Business Edition"},
      {7, L"Standard Edition"},
      {8, L"Datacenter Edition"},
      {9, L"Small Business Server"},
      {10, L"Enterprise Edition"},
      {11, L"Starter Edition"},
      {12, L"Datacenter Edition (core installation)"},
      {13, L"Standard Edition (core installation)"},
      {14, L"Enterprise Edition (core installation)"},
      {15, L"Enterprise Edition for Itanium-based Systems"},
      {17, L"Web Server Edition"},
      {18, L"Cluster Server Edition"},
      {25, L"Small Business Server Premium Edition"},
      {47, L"Starter N Edition"},
      {48, L"Professional"},
      {49, L"Professional N Edition"},
      {66, L"Starter E Edition"},
      {67, L"Home Basic E Edition"},
      {68, L"Premium E Edition"},
      {69, L"Professional E Edition"},
      {70, L"Enterprise E Edition"},
      {71, L"Ultimate E Edition"},
      // Types without a name here, and none at all.
      {0, L""},
      {5, L""},
      {16, L""},
      {72, L""},
      {0xABCDABCDu, L""},
  };
  for (const Edition& edition : editions) {
    // Made anew for each type, so that only productInfo differs between the cases.
    WindowsFacts f = facts(6, 1);
    f.productInfo = edition.type;
    // The blanks on both sides of the edition are fixed. Type 48 gives "Windows 7 Professional
    // (build 1234)", and type 0 leaves the two blanks next to each other.
    EXPECT_EQ(describe(f),
              std::wstring(L"Microsoft Windows 7 ") + edition.text + L" (build 1234), 32-bit")
        << edition.type;
  }
  // Windows 6.3 and later still get the edition, after no product name.
  WindowsFacts later = facts(6, 3);
  // The edition does not depend on a product name having been found: "Microsoft " is followed
  // directly by "Professional".
  later.productInfo = 48;
  EXPECT_EQ(describe(later), L"Microsoft Professional (build 1234), 32-bit");
  // Only Windows 6 asks for it.
  WindowsFacts xp = facts(5, 1);
  // Type 1 would be the Ultimate Edition on Windows 6. On 5.1 it is ignored, and "Professional"
  // comes from the absence of the personal suite.
  xp.productInfo = 1;
  EXPECT_EQ(describe(xp), L"Microsoft Windows XP Professional (build 1234)");
}

// On version 5.2 two choices are made one after the other. The product name depends on the R2
// flag, the suites, the product type and the architecture; the server edition then depends on the
// architecture first and the suites second. None of these texts ends in a bitness, as the major
// version is below 6.
TEST(WindowsDescriptionTest, NamesServer2003AndItsEditions) {
  WindowsFacts r2 = facts(5, 2, kServer);
  r2.isServerR2 = true;
  // With both the R2 flag and the storage suite set, the flag wins; the next row shows the suite
  // without it.
  WindowsFacts r2Storage = facts(5, 2, kServer, VER_SUITE_STORAGE_SERVER);
  r2Storage.isServerR2 = true;
  // Where suites are combined, the row fixes which one wins: on x86 compute server goes before
  // datacenter, datacenter before enterprise, and enterprise before blade, with Standard when none
  // is set. Itanium without a suite gets no edition, but x64 gets Standard. The Storage Server and
  // Home Server names carry no separator, so the edition follows them directly.
  const std::vector<Row> rows = {
      {r2, L"Microsoft Windows Server 2003 R2, Standard Edition (build 1234)"},
      {r2Storage, L"Microsoft Windows Server 2003 R2, Standard Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_STORAGE_SERVER),
       L"Microsoft Windows Storage Server 2003Standard Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_WH_SERVER),
       L"Microsoft Windows Home Server"
       L"Standard Edition (build 1234)"},
      {facts(5, 2, kWorkstation, 0, kX64),
       L"Microsoft Windows XP Professional x64 Edition (build 1234)"},
      // A 5.2 workstation on another processor is named like the server, without edition.
      {facts(5, 2, kWorkstation), L"Microsoft Windows Server 2003,  (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_DATACENTER, kItanium),
       L"Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_ENTERPRISE, kItanium),
       L"Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 1234)"},
      {facts(5, 2, kServer, 0, kItanium), L"Microsoft Windows Server 2003,  (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kX64),
       L"Microsoft Windows Server 2003, Datacenter x64 Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_ENTERPRISE, kX64),
       L"Microsoft Windows Server 2003, Enterprise x64 Edition (build 1234)"},
      {facts(5, 2, kServer, 0, kX64),
       L"Microsoft Windows Server 2003, Standard x64 Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_COMPUTE_SERVER | VER_SUITE_DATACENTER),
       L"Microsoft Windows Server 2003, Compute Cluster Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE),
       L"Microsoft Windows Server 2003, Datacenter Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_ENTERPRISE | VER_SUITE_BLADE),
       L"Microsoft Windows Server 2003, Enterprise Edition (build 1234)"},
      {facts(5, 2, kServer, VER_SUITE_BLADE),
       L"Microsoft Windows Server 2003, Web Edition (build 1234)"},
      {facts(5, 2, kServer), L"Microsoft Windows Server 2003, Standard Edition (build 1234)"},
  };
  for (const Row& row : rows) EXPECT_EQ(describe(row.facts), row.expected) << row.expected;
}

// For 2000 the product type is looked at before the suites, so a workstation with the datacenter
// suite is still Professional. Version 5.3 shows that an unknown minor version leaves the name
// empty, and 10.0 that the bitness is added even without a name.
TEST(WindowsDescriptionTest, NamesXPAnd2000AndNothingForOtherVersions) {
  const std::vector<Row> rows = {
      {facts(5, 1, kWorkstation, VER_SUITE_PERSONAL),
       L"Microsoft Windows XP Home Edition (build 1234)"},
      {facts(5, 1), L"Microsoft Windows XP Professional (build 1234)"},
      {facts(5, 0), L"Microsoft Windows 2000 Professional (build 1234)"},
      {facts(5, 0, kWorkstation, VER_SUITE_DATACENTER),
       L"Microsoft Windows 2000 Professional (build 1234)"},
      {facts(5, 0, kServer, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE),
       L"Microsoft Windows 2000 Datacenter Server (build 1234)"},
      {facts(5, 0, kServer, VER_SUITE_ENTERPRISE),
       L"Microsoft Windows 2000 Advanced Server (build 1234)"},
      {facts(5, 0, kServer), L"Microsoft Windows 2000 Server (build 1234)"},
      {facts(5, 3), L"Microsoft  (build 1234)"},
      {facts(10, 0), L"Microsoft  (build 1234), 32-bit"},
  };
  for (const Row& row : rows) EXPECT_EQ(describe(row.facts), row.expected) << row.expected;
}

// The service pack follows the edition after a blank, and an empty one adds no blank of its own,
// as the other tests show.
TEST(WindowsDescriptionTest, AddsServicePackBuildAndBitness) {
  WindowsFacts seven = facts(6, 1);
  seven.productInfo = 1;
  seven.build = 7601;
  seven.servicePack = String(L"Service Pack 1");
  EXPECT_EQ(describe(seven),
            L"Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 32-bit");
  // Only the architecture changes from here on, so any difference in the text comes from it.
  seven.processorArchitecture = kX64;
  EXPECT_EQ(describe(seven),
            L"Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit");
  // The bitness is written for x86 and x64 only; for Itanium the text ends after the build.
  seven.processorArchitecture = kItanium;
  EXPECT_EQ(describe(seven), L"Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601)");

  // An x64 machine, so that the missing bitness can only come from the major version.
  WindowsFacts xp = facts(5, 1, kWorkstation, 0, kX64);
  xp.build = 2600;
  xp.servicePack = String(L"Service Pack 3");
  EXPECT_EQ(describe(xp), L"Microsoft Windows XP Professional Service Pack 3 (build 2600)")
      << "no bitness before Windows 6";

  WindowsFacts ten = facts(10, 0, kWorkstation, 0, kX64);
  // The largest 32-bit value; formatted as a signed number it would read -1.
  ten.build = 4294967295u;
  EXPECT_EQ(describe(ten), L"Microsoft  (build 4294967295), 64-bit") << "the build is unsigned";
}

// A refusal replaces the whole description: the text has neither "Microsoft" nor a build. The
// version and the platform are each enough to cause it.
TEST(WindowsDescriptionTest, RefusesWindowsBefore2000AndOutsideTheNTFamily) {
  const wchar_t* const refused = L"unsupported Windows verison. (Windows is older than W2000)";
  // The platform is the NT family here, so the version alone leads to the refusal.
  EXPECT_EQ(describe(facts(4, 0)), refused);
  WindowsFacts me = facts(4, 90);
  me.platformId = VER_PLATFORM_WIN32_WINDOWS;
  EXPECT_EQ(describe(me), refused);
  // Version 6.1 would be named Windows 7, so here the platform alone leads to the refusal.
  WindowsFacts future9x = facts(6, 1);
  future9x.platformId = VER_PLATFORM_WIN32_WINDOWS;
  EXPECT_EQ(describe(future9x), refused);
}

}  // namespace
}  // namespace ovra::win32
