#include "win32/system/information/CProcessorInformation.h"

#include <windows.h>

#include <cpuid.h>

#include <cstring>

namespace ovra::win32 {

namespace {

constexpr uint32_t kSignatureLeaf = 1;
constexpr uint32_t kCacheParametersLeaf = 4;
constexpr uint32_t kExtendedLeaves = 0x80000000;
constexpr uint32_t kBrandLeaf = 0x80000002;  // and the two after it
constexpr uint32_t kBrandLeafCount = 3;
constexpr uint32_t kL2CacheLeaf = 0x80000006;

int32_t bits(uint32_t value, int first, int count) {
  return static_cast<int32_t>((value >> first) & ((1u << count) - 1));
}

}  // namespace

CProcessorInformation::CProcessorInformation() : CProcessorInformation(&executeCpuid) {}

// Only the leaves whose answers are used are asked, each after checking the highest leaf
// that the processor reports: a walk up to a reported maximum never ends when the
// maximum is 0xFFFFFFFF, which a processor without the extended leaves may answer.
CProcessorInformation::CProcessorInformation(Cpuid cpuid) {
  const CpuidResult identification = cpuid(0, 0);
  char vendorText[13] = {};
  std::memcpy(vendorText, &identification.ebx, 4);
  std::memcpy(vendorText + 4, &identification.edx, 4);
  std::memcpy(vendorText + 8, &identification.ecx, 4);
  vendor = String::copyOf(vendorText);

  if (identification.eax >= kSignatureLeaf) {
    const CpuidResult signature = cpuid(kSignatureLeaf, 0);
    stepping = bits(signature.eax, 0, 4);
    model = bits(signature.eax, 4, 4);
    family = bits(signature.eax, 8, 4);
    processorType = bits(signature.eax, 12, 2);
    extendedModel = bits(signature.eax, 16, 4);
    extendedFamily = bits(signature.eax, 20, 8);
    brandIndex = bits(signature.ebx, 0, 8);
  }

  const uint32_t highestExtended = cpuid(kExtendedLeaves, 0).eax;
  if (highestExtended >= kBrandLeaf + kBrandLeafCount - 1) {
    char brand[64] = {};
    for (uint32_t i = 0; i < kBrandLeafCount; ++i) {
      const CpuidResult part = cpuid(kBrandLeaf + i, 0);
      const uint32_t registers[4] = {part.eax, part.ebx, part.ecx, part.edx};
      std::memcpy(brand + 16 * i, registers, 16);
    }
    name = String::copyOf(brand).trimmed(L' ');
  }
  if (highestExtended >= kL2CacheLeaf) {
    const uint32_t cache = cpuid(kL2CacheLeaf, 0).ecx;
    cacheLineSize = bits(cache, 0, 8);
    l2CacheAssociativity = bits(cache, 12, 4);
    l2CacheSize = bits(cache, 16, 16);
  }

  // Leaf 4 is asked whatever the highest basic leaf is. Only its first descriptor counts,
  // so the walk over the descriptors stops there: a processor whose list of descriptors
  // has no empty end cannot hold the constructor.
  const uint32_t firstCache = cpuid(kCacheParametersLeaf, 0).eax;
  if (bits(firstCache, 4, 4) != 0) coresPerPackage = static_cast<int32_t>(firstCache >> 26) + 1;

  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  processorCount = static_cast<int32_t>(system.dwNumberOfProcessors);
}

CProcessorInformation::CpuidResult CProcessorInformation::executeCpuid(uint32_t leaf,
                                                                       uint32_t subLeaf) {
  CpuidResult result;
  __cpuid_count(leaf, subLeaf, result.eax, result.ebx, result.ecx, result.edx);
  return result;
}

String CProcessorInformation::getVendor() const {
  return vendor;
}
String CProcessorInformation::getName() const {
  return name;
}
int32_t CProcessorInformation::getStepping() const {
  return stepping;
}
int32_t CProcessorInformation::getModel() const {
  return model;
}
int32_t CProcessorInformation::getFamily() const {
  return family;
}
int32_t CProcessorInformation::getProcessorType() const {
  return processorType;
}
int32_t CProcessorInformation::getExtendedModel() const {
  return extendedModel;
}
int32_t CProcessorInformation::getExtendedFamily() const {
  return extendedFamily;
}
int32_t CProcessorInformation::getBrandIndex() const {
  return brandIndex;
}
int32_t CProcessorInformation::getCacheLineSize() const {
  return cacheLineSize;
}
int32_t CProcessorInformation::getL2CacheAssociativity() const {
  return l2CacheAssociativity;
}
int32_t CProcessorInformation::getL2CacheSize() const {
  return l2CacheSize;
}
int32_t CProcessorInformation::getProcessorCount() const {
  return processorCount;
}
int32_t CProcessorInformation::getCoresPerPackage() const {
  return coresPerPackage;
}

}  // namespace ovra::win32
