#pragma once

#include <cstdint>

#include "text/IComparable.h"
#include "win32/system/information/INetworkAdapterInformation.h"

namespace ovra::win32 {

// A network adapter with what the registry entry of its driver says of it. Adapters
// compare by bus type within the same kind: compareTo is 0 for the same kind and bus
// type, and otherwise 1, except -1 when both are of the same kind and the other one's
// bus type is lower; it is 1 for an object that is no adapter.
//
//   auto* adapter = castChecked<IWin32NetworkAdapterInformation>(adapters->getAt(0));
//   if (adapter->isPhysical()) ...
class IWin32NetworkAdapterInformation : public virtual INetworkAdapterInformation,
                                        public virtual IComparable {
public:
  // The driver's "Characteristics" have the physical bit (0x4); false without a driver
  // entry.
  virtual bool isPhysical() const = 0;
  virtual bool isVirtual() const = 0;
  // The driver's "BusType"; 0 without a driver entry or without the value.
  virtual int32_t getBusType() const = 0;
};

}  // namespace ovra::win32
