#pragma once

// The IP helper's adapter records need the second socket header before <windows.h>.
#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/stores/IValueStore.h"
#include "text/String.h"
#include "win32/system/information/CMacAddress.h"
#include "win32/system/information/IWin32NetworkAdapterInformation.h"

namespace ovra::win32 {

// A network adapter as a value: its entry of GetAdaptersAddresses, and the kind and bus
// of its driver from the driver's registry entry below the network adapter class key
// (the sub key whose "NetCfgInstanceId" names the adapter's GUID, compared without
// regard to case). Windows is asked once, when the object is made.
//
//   for (IP_ADAPTER_ADDRESSES* entry = list; entry; entry = entry->Next)
//     adapters->add(P<IBase>::adopt(new CNetworkAdapterInformation(entry)));
class CNetworkAdapterInformation : public CObject, public virtual IWin32NetworkAdapterInformation {
public:
  // The class key of the network adapters' drivers, as a value-store URI.
  static const wchar_t* const kAdapterClassURI;

  // Reads the entry, and the driver entry from the class key through the value-store
  // manager. Throws CParseError when the driver's "BusType" is not a whole decimal
  // number, and what the value-store manager throws for the class key.
  explicit CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* adapter);
  // The same with `adapterClass` (null: none) in place of the class key.
  CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* adapter, IValueStore* adapterClass);

  String getDescription() const override;
  String getFriendlyName() const override;
  String getDnsSuffix() const override;
  P<CMacAddress> getMacAddress() const override;
  bool isDhcpEnabled() const override;

  int compareTo(const IBase* other) const override;

  bool isPhysical() const override;
  bool isVirtual() const override;
  int32_t getBusType() const override;

private:
  // Takes the physical flag and the bus type from the driver entry of the adapter named
  // `guid`, when `adapterClass` has one.
  void readDriverEntry(IValueStore* adapterClass, const String& guid);

  String description;
  String friendlyName;
  String dnsSuffix;
  int32_t busType = 0;
  bool physical = false;
  bool dhcpEnabled = false;
  P<CMacAddress> macAddress;
};

}  // namespace ovra::win32
