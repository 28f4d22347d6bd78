#include "win32/system/information/CProcessorInformation.h"

#include <windows.h>

#include <cpuid.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/object/P.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;
using CpuidResult = CProcessorInformation::CpuidResult;

int32_t systemProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return static_cast<int32_t>(info.dwNumberOfProcessors);
}

// A value of the processor's description that the system keeps in the registry; empty
// when it keeps none.
std::wstring centralProcessorValue(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return std::wstring();
  wchar_t text[256] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

std::wstring trimmedOfBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

TEST(CProcessorInformationTest, AgreesWithTheProcessorAndTheSystem) {
  P<IProcessorInformation> cpu = P<IProcessorInformation>::adopt(new CProcessorInformation());

  unsigned int highest, ebx, ecx, edx;
  __cpuid(0, highest, ebx, ecx, edx);
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  EXPECT_EQ(vendor, testsupport::utf8(cpu->getVendor()));
  EXPECT_EQ(systemProcessorCount(), cpu->getProcessorCount());

  // The system describes the same processor in the registry.
  const std::wstring vendorIdentifier = centralProcessorValue(L"VendorIdentifier");
  if (!vendorIdentifier.empty()) {
    EXPECT_EQ(vendorIdentifier, wide(cpu->getVendor()));
  }
  const std::wstring brand = centralProcessorValue(L"ProcessorNameString");
  if (!brand.empty()) {
    EXPECT_EQ(trimmedOfBlanks(brand), wide(cpu->getName()));
  }
  // "x86 Family 6 Model 158 Stepping 10": the family and model there are combined from
  // the raw fields as the processor makers prescribe.
  const std::wstring identifier = centralProcessorValue(L"Identifier");
  const size_t familyAt = identifier.find(L"Family ");
  if (familyAt != std::wstring::npos) {
    int family = -1, model = -1, stepping = -1;
    ASSERT_EQ(3, swscanf(identifier.c_str() + familyAt, L"Family %d Model %d Stepping %d", &family,
                         &model, &stepping))
        << identifier;
    int shownFamily = cpu->getFamily();
    int shownModel = cpu->getModel();
    if (cpu->getFamily() == 15) shownFamily += cpu->getExtendedFamily();
    if (cpu->getFamily() == 6 || cpu->getFamily() == 15) shownModel += cpu->getExtendedModel() << 4;
    EXPECT_EQ(family, shownFamily) << identifier;
    EXPECT_EQ(model, shownModel) << identifier;
    EXPECT_EQ(stepping, cpu->getStepping()) << identifier;
  }

  // The second-level cache that CPUID reports is one that the system lists.
  if (cpu->getL2CacheSize() != 0) {
    DWORD bytes = 0;
    GetLogicalProcessorInformation(nullptr, &bytes);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(
        bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (!entries.empty() && GetLogicalProcessorInformation(entries.data(), &bytes)) {
      bool listed = false;
      bool anyLevel2 = false;
      for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        if (entry.Relationship != RelationCache || entry.Cache.Level != 2) continue;
        anyLevel2 = true;
        listed = listed || (entry.Cache.Size == static_cast<DWORD>(cpu->getL2CacheSize()) * 1024 &&
                            entry.Cache.LineSize == cpu->getCacheLineSize());
      }
      if (anyLevel2) {
        EXPECT_TRUE(listed);
      }
    }
  }
}

// A stand-in processor: it answers every leaf it is asked, whether or not its highest
// leaves include it, as some real processors do, so that a leaf that should not have been
// asked shows in the values.
struct StandInProcessor {
  uint32_t highestBasic = 0;
  uint32_t highestExtended = 0x80000000;
  char vendor[12] = {'S', 't', 'a', 'n', 'd', 'I', 'n', 'C', 'p', 'u', 'I', 'd'};
  uint32_t signatureEax = 0;
  uint32_t signatureEbx = 0;
  char brand[48] = {};
  uint32_t cacheEcx = 0;
  // EAX of leaf 4 for a sub-leaf.
  uint32_t (*cacheDescriptor)(uint32_t subLeaf) = [](uint32_t) -> uint32_t { return 0; };
};

const StandInProcessor* standIn = nullptr;
int queries = 0;
// Turns a walk that does not end into a failure instead of a hang.
constexpr int kQueryLimit = 10000;

CpuidResult askStandIn(uint32_t leaf, uint32_t subLeaf) {
  if (++queries > kQueryLimit) throw std::runtime_error("CPUID asked too often");
  CpuidResult r = {};
  switch (leaf) {
    case 0:
      r.eax = standIn->highestBasic;
      std::memcpy(&r.ebx, standIn->vendor, 4);
      std::memcpy(&r.edx, standIn->vendor + 4, 4);
      std::memcpy(&r.ecx, standIn->vendor + 8, 4);
      break;
    case 1:
      r.eax = standIn->signatureEax;
      r.ebx = standIn->signatureEbx;
      break;
    case 4: r.eax = standIn->cacheDescriptor(subLeaf); break;
    case 0x80000000: r.eax = standIn->highestExtended; break;
    case 0x80000002:
    case 0x80000003:
    case 0x80000004: {
      uint32_t registers[4];
      std::memcpy(registers, standIn->brand + 16 * (leaf - 0x80000002), 16);
      r = {registers[0], registers[1], registers[2], registers[3]};
      break;
    }
    case 0x80000006: r.ecx = standIn->cacheEcx; break;
    default: r.eax = r.ebx = r.ecx = r.edx = 0xA5A5A5A5;
  }
  return r;
}

P<IProcessorInformation> describe(const StandInProcessor& processor) {
  standIn = &processor;
  queries = 0;
  return P<IProcessorInformation>::adopt(new CProcessorInformation(&askStandIn));
}

// Every signature, cache and brand field set, each to a value that stands apart from its
// neighbours' bits.
StandInProcessor fullProcessor() {
  StandInProcessor p;
  p.highestBasic = 0x16;
  p.highestExtended = 0x80000008;
  std::memcpy(p.vendor, "GenuineIntel", 12);
  // Extended family 0xAB, extended model 9, type 2, family 6, model 0xE, stepping 0xA;
  // the reserved bits are set too.
  p.signatureEax = 0xF0000000u | (0xABu << 20) | (9u << 16) | 0xC000u | (2u << 12) | (6u << 8) |
                   (0xEu << 4) | 0xAu;
  // Brand index 0x5C; a logical processor count of 0x7F that the system's count replaces.
  p.signatureEbx = 0x117F005Cu;
  std::strcpy(p.brand, "   Stand-in  CPU @ 1.00GHz  ");
  // 512 KB, associativity 6, 64-byte lines, and bits 8 to 11 set around them.
  p.cacheEcx = (512u << 16) | (6u << 12) | 0xF00u | 64u;
  p.cacheDescriptor = [](uint32_t subLeaf) -> uint32_t {
    return subLeaf < 4 ? (3u << 26) | 0x121u : 0;  // cores 4, level 1, then the end
  };
  return p;
}

TEST(CProcessorInformationTest, DecodesTheRawFields) {
  const StandInProcessor processor = fullProcessor();
  P<IProcessorInformation> cpu = describe(processor);
  EXPECT_EQ(L"GenuineIntel", wide(cpu->getVendor()));
  EXPECT_EQ(L"Stand-in  CPU @ 1.00GHz", wide(cpu->getName()));
  EXPECT_EQ(0xA, cpu->getStepping());
  EXPECT_EQ(0xE, cpu->getModel());
  EXPECT_EQ(6, cpu->getFamily());
  EXPECT_EQ(2, cpu->getProcessorType());
  EXPECT_EQ(9, cpu->getExtendedModel());
  EXPECT_EQ(0xAB, cpu->getExtendedFamily());
  EXPECT_EQ(0x5C, cpu->getBrandIndex());
  EXPECT_EQ(64, cpu->getCacheLineSize());
  EXPECT_EQ(6, cpu->getL2CacheAssociativity());
  EXPECT_EQ(512, cpu->getL2CacheSize());
  EXPECT_EQ(4, cpu->getCoresPerPackage());
  EXPECT_EQ(systemProcessorCount(), cpu->getProcessorCount());
}

TEST(CProcessorInformationTest, LeavesBeyondTheHighestOnesAreNotRead) {
  StandInProcessor processor = fullProcessor();
  processor.highestBasic = 0;
  processor.highestExtended = 0x80000003;
  P<IProcessorInformation> cpu = describe(processor);
  for (int32_t field :
       {cpu->getStepping(), cpu->getModel(), cpu->getFamily(), cpu->getProcessorType(),
        cpu->getExtendedModel(), cpu->getExtendedFamily(), cpu->getBrandIndex(),
        cpu->getCacheLineSize(), cpu->getL2CacheAssociativity(), cpu->getL2CacheSize()})
    EXPECT_EQ(0, field);
  EXPECT_TRUE(cpu->getName()->isEmpty());
  EXPECT_FALSE(cpu->getName()->isNull());
  // Leaf 4 is asked whatever the highest basic leaf says.
  EXPECT_EQ(4, cpu->getCoresPerPackage());

  // The brand needs leaf 0x80000004, the cache fields leaf 0x80000006.
  processor.highestExtended = 0x80000004;
  cpu = describe(processor);
  EXPECT_EQ(L"Stand-in  CPU @ 1.00GHz", wide(cpu->getName()));
  EXPECT_EQ(0, cpu->getL2CacheSize());
  processor.highestExtended = 0x80000006;
  EXPECT_EQ(512, describe(processor)->getL2CacheSize());

  // A processor without extended leaves may answer anything below 0x80000000.
  processor.highestExtended = 0x16;
  cpu = describe(processor);
  EXPECT_TRUE(cpu->getName()->isEmpty());
  EXPECT_EQ(0, cpu->getCacheLineSize());
}

TEST(CProcessorInformationTest, TextsEndAtTheirFirstZeroAndTheBrandLosesItsBlanks) {
  StandInProcessor processor = fullProcessor();
  std::memcpy(processor.vendor, " Odd\0Vendor!", 12);
  std::memset(processor.brand, ' ', sizeof(processor.brand));
  P<IProcessorInformation> cpu = describe(processor);
  EXPECT_EQ(L" Odd", wide(cpu->getVendor()));
  EXPECT_TRUE(cpu->getName()->isEmpty());

  // 48 characters without a terminator fill the whole brand.
  std::memset(processor.brand, 'x', sizeof(processor.brand));
  EXPECT_EQ(std::wstring(48, L'x'), wide(describe(processor)->getName()));
}

TEST(CProcessorInformationTest, OnlyAFirstCacheDescriptorGivesTheCoresPerPackage) {
  StandInProcessor processor = fullProcessor();
  // A descriptor counts as empty when bits 4 to 7 are clear, whatever else is set.
  processor.cacheDescriptor = [](uint32_t) -> uint32_t { return (7u << 26) | 0x10Fu; };
  EXPECT_EQ(0, describe(processor)->getCoresPerPackage());
  processor.cacheDescriptor = [](uint32_t subLeaf) -> uint32_t {
    return subLeaf == 0 ? 0 : (7u << 26) | 0x121u;
  };
  EXPECT_EQ(0, describe(processor)->getCoresPerPackage());
  processor.cacheDescriptor = [](uint32_t subLeaf) -> uint32_t {
    return subLeaf == 0 ? 0x121u : (7u << 26) | 0x121u;
  };
  EXPECT_EQ(1, describe(processor)->getCoresPerPackage());
}

// Descriptor lists without an empty end, and highest leaves of 0xFFFFFFFF, which
// processors without those leaves may report.
TEST(CProcessorInformationTest, EndlessAnswersEndTheQueries) {
  StandInProcessor processor = fullProcessor();
  processor.highestBasic = 0xFFFFFFFF;
  processor.highestExtended = 0xFFFFFFFF;
  processor.cacheDescriptor = [](uint32_t subLeaf) -> uint32_t {
    return ((subLeaf == 0 ? 1u : 63u) << 26) | 0x121u;
  };
  P<IProcessorInformation> cpu;
  ASSERT_NO_THROW(cpu = describe(processor));
  EXPECT_EQ(2, cpu->getCoresPerPackage());
  EXPECT_EQ(L"Stand-in  CPU @ 1.00GHz", wide(cpu->getName()));
  EXPECT_EQ(512, cpu->getL2CacheSize());
  EXPECT_EQ(6, cpu->getFamily());
}

}  // namespace
}  // namespace ovra::win32
