#pragma once

#include <windows.h>

#include "core/collections/IArray.h"
#include "core/object/P.h"

namespace ovra::win32 {

// GetAdaptersAddresses's shape, with the list buffer (a chain of IP_ADAPTER_ADDRESSES)
// untyped so that this header may follow <windows.h>.
using AdapterAddressesQuery = ULONG(WINAPI*)(ULONG family, ULONG flags, PVOID reserved,
                                             PVOID adapters, PULONG size);

// The system object's adapter list: a new CNetworkAdapterInformation for each Ethernet and
// wireless adapter that `query` (null: GetAdaptersAddresses) lists, in its order. Empty
// when the query fails, or still asks for a larger buffer after four tries. Throws
// COutOfmemoryException when the buffer cannot be allocated, and what the adapter
// objects' constructor throws.
//
//   P<IArray> adapters = listNetworkAdapters(nullptr);
P<IArray> listNetworkAdapters(AdapterAddressesQuery query);

}  // namespace ovra::win32
