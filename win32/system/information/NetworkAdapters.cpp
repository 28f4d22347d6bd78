// First: it brings the IP helper's declarations, whose socket header must come before
// <windows.h>.
#include "win32/system/information/CNetworkAdapterInformation.h"
#include "win32/system/information/NetworkAdapters.h"

#include <cstdlib>
#include <memory>

#include "core/errors/COutOfmemoryException.h"

namespace ovra::win32 {

namespace {

constexpr ULONG kFirstBufferSize = 15000;
constexpr int kTries = 4;
// IfType values of the adapters that are listed.
constexpr IFTYPE kEthernet = 6;
constexpr IFTYPE kWireless = 71;

ULONG WINAPI askWindows(ULONG family, ULONG flags, PVOID reserved, PVOID adapters, PULONG size) {
  return GetAdaptersAddresses(family, flags, reserved, static_cast<IP_ADAPTER_ADDRESSES*>(adapters),
                              size);
}

struct FreeBuffer {
  void operator()(void* buffer) const { std::free(buffer); }
};

}  // namespace

P<IArray> listNetworkAdapters(AdapterAddressesQuery query) {
  if (!query) query = &askWindows;
  P<IArray> adapters = createArray();
  ULONG size = kFirstBufferSize;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::unique_ptr<void, FreeBuffer> buffer(std::malloc(size));
    if (!buffer)
      throw COutOfmemoryException(String("Not enought memory for 'IP_ADAPTER_ADDRESSES'"), size);
    const ULONG result = query(AF_UNSPEC, GAA_FLAG_INCLUDE_PREFIX, nullptr, buffer.get(), &size);
    if (result == ERROR_BUFFER_OVERFLOW) continue;
    if (result != ERROR_SUCCESS) return adapters;
    for (auto* entry = static_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); entry;
         entry = entry->Next) {
      if (entry->IfType == kEthernet || entry->IfType == kWireless)
        adapters->add(P<IBase>::adopt(new CNetworkAdapterInformation(entry)));
    }
    return adapters;
  }
  return adapters;
}

}  // namespace ovra::win32
