#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "text/String.h"

namespace ovra {

// The processor of the machine as the CPUID instruction describes it, with the number of
// processors that the system counts. The numbers are the raw CPUID fields: the family and
// model that a processor's name is shown with are not combined from them.
//
//   P<IProcessorInformation> cpu = ...;  // from the system object
//   if (cpu->getVendor() == String("GenuineIntel")) ...
class IProcessorInformation : public virtual IBase {
public:
  // The 12-character vendor identification, as the processor reports it.
  virtual String getVendor() const = 0;
  // The brand text without blanks at either end; empty when the processor has none.
  virtual String getName() const = 0;
  virtual int32_t getStepping() const = 0;
  virtual int32_t getModel() const = 0;
  virtual int32_t getFamily() const = 0;
  virtual int32_t getProcessorType() const = 0;
  virtual int32_t getExtendedModel() const = 0;
  virtual int32_t getExtendedFamily() const = 0;
  virtual int32_t getBrandIndex() const = 0;
  // Bytes per cache line; 0 when the processor does not say.
  virtual int32_t getCacheLineSize() const = 0;
  // The second-level cache's associativity in the processor's own encoding.
  virtual int32_t getL2CacheAssociativity() const = 0;
  // Kilobytes of second-level cache; 0 when the processor does not say.
  virtual int32_t getL2CacheSize() const = 0;
  // The number of processors that the system reports.
  virtual int32_t getProcessorCount() const = 0;
  // Cores per package from the first cache descriptor; 0 when there is none.
  virtual int32_t getCoresPerPackage() const = 0;
};

}  // namespace ovra
