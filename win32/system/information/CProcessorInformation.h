#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "text/String.h"
#include "win32/system/information/IProcessorInformation.h"

namespace ovra::win32 {

// The processor information of the machine, read once at construction: CPUID as the
// processor that the constructor runs on answers it, and the processor count of
// GetSystemInfo.
//
//   P<IProcessorInformation> cpu = P<IProcessorInformation>::adopt(new CProcessorInformation());
//   String brand = cpu->getName();
class CProcessorInformation : public CObject, public virtual IProcessorInformation {
public:
  // The registers of one CPUID answer.
  struct CpuidResult {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
  };
  // One CPUID query: the leaf goes in EAX, the sub-leaf in ECX.
  using Cpuid = CpuidResult (*)(uint32_t leaf, uint32_t subLeaf);

  // Asks the processor itself.
  CProcessorInformation();
  // Asks `cpuid` in place of the instruction (a stand-in processor); the processor count
  // is still the system's.
  explicit CProcessorInformation(Cpuid cpuid);

  // The CPUID instruction.
  static CpuidResult executeCpuid(uint32_t leaf, uint32_t subLeaf);

  String getVendor() const override;
  String getName() const override;
  int32_t getStepping() const override;
  int32_t getModel() const override;
  int32_t getFamily() const override;
  int32_t getProcessorType() const override;
  int32_t getExtendedModel() const override;
  int32_t getExtendedFamily() const override;
  int32_t getBrandIndex() const override;
  int32_t getCacheLineSize() const override;
  int32_t getL2CacheAssociativity() const override;
  int32_t getL2CacheSize() const override;
  int32_t getProcessorCount() const override;
  int32_t getCoresPerPackage() const override;

private:
  String vendor;
  String name;
  int32_t stepping = 0;
  int32_t model = 0;
  int32_t family = 0;
  int32_t processorType = 0;
  int32_t extendedModel = 0;
  int32_t extendedFamily = 0;
  int32_t brandIndex = 0;
  int32_t cacheLineSize = 0;
  int32_t l2CacheAssociativity = 0;
  int32_t l2CacheSize = 0;
  int32_t processorCount = 0;
  int32_t coresPerPackage = 0;
};

}  // namespace ovra::win32
