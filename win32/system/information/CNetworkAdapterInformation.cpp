#include "win32/system/information/CNetworkAdapterInformation.h"

#include "core/collections/IConstEnum.h"
#include "core/collections/nextAs.h"
#include "core/errors/CError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/stores/IValueStoreManager.h"
#include "streams/uri/CURI.h"
#include "text/NumberText.h"

namespace ovra::win32 {

namespace {

// Characteristics of a driver that drives hardware (NCF_PHYSICAL).
constexpr int32_t kPhysicalCharacteristic = 0x4;
// An adapter entry's flag for an address from DHCP (IP_ADAPTER_DHCP_ENABLED).
constexpr DWORD kDhcpEnabled = 0x4;

// A text of the registry as far as its first U+0000: a C string to Windows, however
// many units the value holds beyond it.
String upToZero(const String& text) {
  const IString::Position zero = text->find(0u, 0);
  return zero.isEnd() ? text : text.substring(IString::Position(), zero);
}

// A copy of a UTF-16 text of the entry; `fallback` when it is empty.
String copyOr(const wchar_t* text, const String& fallback) {
  if (!text || !*text) return fallback;
  return String::copyOf(text);
}

P<IValueStore> openAdapterClass() {
  const CURI uri{String(CNetworkAdapterInformation::kAdapterClassURI)};
  return getValueStoreManager()->openValueStore(uri, kValueStoreRead);
}

}  // namespace

const wchar_t* const CNetworkAdapterInformation::kAdapterClassURI =
    L"registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Control/Class/"
    L"{4D36E972-E325-11CE-BFC1-08002BE10318}";

CNetworkAdapterInformation::CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* adapter)
    : CNetworkAdapterInformation(adapter, openAdapterClass().get()) {}

CNetworkAdapterInformation::CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* adapter,
                                                       IValueStore* adapterClass) {
  const String guid = String::copyOf(adapter->AdapterName ? adapter->AdapterName : "");
  description = copyOr(adapter->Description, guid);
  friendlyName = copyOr(adapter->FriendlyName, guid);
  readDriverEntry(adapterClass, guid);
  dnsSuffix = String::copyOf(adapter->DnsSuffix ? adapter->DnsSuffix : L"");
  // The field holds eight bytes: a shorter address is read on into it, a longer one cut.
  macAddress = adapter->PhysicalAddressLength == 0
                   ? P<CMacAddress>::adopt(new CMacAddress())
                   : P<CMacAddress>::adopt(new CMacAddress(adapter->PhysicalAddress));
  dhcpEnabled = (adapter->Flags & kDhcpEnabled) != 0;
}

void CNetworkAdapterInformation::readDriverEntry(IValueStore* adapterClass, const String& guid) {
  if (!adapterClass) return;
  P<IConstEnum> names = adapterClass->getKeyNames();
  while (names->hasMore()) {
    const P<IString> name = nextAs<IString>(names);
    if (!name) continue;
    P<IValueStore> driver;
    try {
      driver = adapterClass->openKey(String(name), kValueStoreRead);
    } catch (const CError&) {
      // Some keys of the class are closed to readers (Windows keeps "Properties" so):
      // like a missing key, they are not the adapter's.
      continue;
    }
    if (!driver) continue;
    const String id =
        upToZero(driver->getString(String(L"NetCfgInstanceId"), String(L""), nullptr));
    if (!id->equalsIgnoreCase(*guid, 0, -1)) continue;
    physical =
        (driver->getInt(String(L"Characteristics"), -1, nullptr) & kPhysicalCharacteristic) != 0;
    const String busTypeName(L"BusType");
    if (driver->hasValue(busTypeName))
      busType = parseInt(upToZero(driver->getString(busTypeName, String(L"-1"), nullptr)), 10);
    return;
  }
}

String CNetworkAdapterInformation::getDescription() const {
  return description;
}

String CNetworkAdapterInformation::getFriendlyName() const {
  return friendlyName;
}

String CNetworkAdapterInformation::getDnsSuffix() const {
  return dnsSuffix;
}

P<CMacAddress> CNetworkAdapterInformation::getMacAddress() const {
  return macAddress;
}

bool CNetworkAdapterInformation::isDhcpEnabled() const {
  return dhcpEnabled;
}

int CNetworkAdapterInformation::compareTo(const IBase* other) const {
  // The plain cast: an object that is no adapter orders after, it raises nothing.
  const auto* adapter = cast<IWin32NetworkAdapterInformation>(other);
  if (!adapter) return 1;
  if (adapter->isPhysical() != physical) return 1;
  const int32_t otherBusType = adapter->getBusType();
  if (otherBusType == busType) return 0;
  return otherBusType < busType ? -1 : 1;
}

bool CNetworkAdapterInformation::isPhysical() const {
  return physical;
}

bool CNetworkAdapterInformation::isVirtual() const {
  return !physical;
}

int32_t CNetworkAdapterInformation::getBusType() const {
  return busType;
}

}  // namespace ovra::win32
