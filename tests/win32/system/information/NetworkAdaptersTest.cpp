// First: its socket header must come before <windows.h>.
#include "win32/system/information/CNetworkAdapterInformation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/collections/IArray.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "tests/support/StringConversions.h"
#include "win32/system/ISystem.h"
#include "win32/system/information/NetworkAdapters.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

// What an adapter object and Windows's entry for it say.
struct Seen {
  // The four properties on which the two sides are compared, held as plain values so that either
  // side can fill them.
  std::wstring friendlyName;
  std::wstring description;
  std::wstring mac;
  bool dhcp;
  // Equality lets EXPECT_EQ compare whole vectors, so a missing, extra or reordered adapter fails
  // just as a differing property does.
  bool operator==(const Seen& o) const {
    return friendlyName == o.friendlyName && description == o.description && mac == o.mac &&
           dhcp == o.dhcp;
  }
};

// GoogleTest finds this by argument-dependent lookup and uses it to show both lists when a
// comparison fails, so it must stay in the namespace of Seen.
void PrintTo(const Seen& s, std::ostream* out) {
  *out << testsupport::utf8(testsupport::stringOf(s.friendlyName)) << " / "
       << testsupport::utf8(testsupport::stringOf(s.description)) << " / "
       << testsupport::utf8(testsupport::stringOf(s.mac)) << (s.dhcp ? " dhcp" : "");
}

// Reduces a list to comparable values in list order. castChecked gives access to the adapter
// interface of each element.
std::vector<Seen> seenIn(const IArray& adapters) {
  std::vector<Seen> seen;
  for (int i = 0; i < adapters.size(); ++i) {
    auto* adapter = castChecked<INetworkAdapterInformation>(adapters.getAt(i));
    String mac;
    seen.push_back({wide(adapter->getFriendlyName()), wide(adapter->getDescription()),
                    wide(adapter->getMacAddress()->toString(mac)), adapter->isDhcpEnabled()});
  }
  return seen;
}

// Builds the expected list straight from the Windows call and compares it with both ways of
// getting the list. The machine is queried afresh each time, so its adapters must not change while
// the test runs.
TEST(NetworkAdaptersTest, TheListIsWindowsEthernetAndWirelessAdapters) {
  std::vector<BYTE> buffer(64 * 1024);
  ULONG size = static_cast<ULONG>(buffer.size());
  // This call is not repeated with a larger buffer: if 64 KB were too little, the result would be
  // ERROR_BUFFER_OVERFLOW and the assertion would end the test.
  ASSERT_EQ(GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_INCLUDE_PREFIX, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size),
            ERROR_SUCCESS);
  std::vector<Seen> expected;
  for (auto* entry = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); entry;
       entry = entry->Next) {
    if (entry->IfType != IF_TYPE_ETHERNET_CSMACD && entry->IfType != IF_TYPE_IEEE80211) continue;
    // Six pairs of digits and five hyphens make 17 characters, and the terminator makes 18. An
    // adapter without a physical address keeps the zeros.
    wchar_t mac[18] = L"00-00-00-00-00-00";
    if (entry->PhysicalAddressLength != 0) {
      const BYTE* b = entry->PhysicalAddress;
      std::swprintf(mac, 18, L"%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    }
    expected.push_back({entry->FriendlyName, entry->Description, mac,
                        (entry->Flags & IP_ADAPTER_DHCP_ENABLED) != 0});
  }
  // With a null query the result has to match what Windows itself reports.
  P<IArray> listed = listNetworkAdapters(nullptr);
  ASSERT_TRUE(listed);
  EXPECT_EQ(seenIn(*listed), expected);
  P<IArray> fromSystem = getSystem()->getNetworkAdapters();
  ASSERT_TRUE(fromSystem);
  EXPECT_EQ(seenIn(*fromSystem), expected);
}

// A query standing in for Windows: it answers as its script says and notes the buffer
// sizes it was handed.
struct Script {
  // Counted down by the query, so a value of 1 means that the first call overflows and the second
  // goes on to the error or the adapters.
  int overflows = 0;     // calls that answer ERROR_BUFFER_OVERFLOW first
  ULONG wantedSize = 0;  // the size those calls report
  // Answered once the overflows are used up; the adapters are filled in only while this is
  // ERROR_SUCCESS.
  ULONG error = ERROR_SUCCESS;
  std::vector<IFTYPE> types;  // the adapters of a successful call, in order
  // Grows by one entry per call, so its length is also the number of calls made.
  std::vector<ULONG> sizes;
} script;

// Has the signature of GetAdaptersAddresses, so that listNetworkAdapters can take it as its query.
// State passes through the global script, as the signature has no room for a context.
ULONG WINAPI standInQuery(ULONG /*family*/, ULONG /*flags*/, PVOID /*reserved*/, PVOID buffer,
                          PULONG size) {
  // Noted before the overflow branch overwrites the size with the wanted one.
  script.sizes.push_back(*size);
  if (script.overflows > 0) {
    --script.overflows;
    *size = script.wantedSize;
    return ERROR_BUFFER_OVERFLOW;
  }
  if (script.error != ERROR_SUCCESS) return script.error;
  // The entries point at these texts after the function has returned, so they cannot be locals.
  // There is room for eight adapters, which is the most a script may name.
  static wchar_t names[8][8];
  static char guids[8][40];
  auto* entries = static_cast<IP_ADAPTER_ADDRESSES*>(buffer);
  EXPECT_LE(script.types.size() * sizeof(IP_ADAPTER_ADDRESSES), *size);
  for (size_t i = 0; i < script.types.size(); ++i) {
    IP_ADAPTER_ADDRESSES& entry = entries[i];
    // Clearing the entry leaves it without a physical address, DHCP flag or address lists.
    entry = {};
    entry.Length = sizeof(entry);
    std::swprintf(names[i], 8, L"if%u", static_cast<unsigned>(i));
    // The text is 38 characters long with a three-digit index, so it fits in 40 with its
    // terminator.
    std::snprintf(guids[i], sizeof(guids[i]), "{5A1B2C3D-0000-4000-8000-00000000E%03u}",
                  static_cast<unsigned>(i));
    entry.AdapterName = guids[i];
    entry.FriendlyName = names[i];
    entry.Description = names[i];
    entry.DnsSuffix = names[i];
    entry.IfType = script.types[i];
    // The entries lie side by side as an array, but the reader follows Next, and the null in the
    // last one ends the walk.
    entry.Next = i + 1 < script.types.size() ? &entries[i + 1] : nullptr;
  }
  return ERROR_SUCCESS;
}

std::vector<std::wstring> namesIn(const IArray& adapters) {
  std::vector<std::wstring> names;
  for (const Seen& seen : seenIn(adapters)) names.push_back(seen.friendlyName);
  return names;
}

TEST(NetworkAdaptersTest, OnlyEthernetAndWirelessAdaptersAreListed) {
  // The script is global and keeps its state between tests, so each scenario starts from a fresh
  // one.
  script = Script();
  script.types = {IF_TYPE_SOFTWARE_LOOPBACK, IF_TYPE_ETHERNET_CSMACD, IF_TYPE_TUNNEL,
                  IF_TYPE_IEEE80211, IF_TYPE_PPP};
  // Names follow the position in the script: of if0 to if4 only the Ethernet entry at 1 and the
  // wireless one at 3 remain, in their order.
  EXPECT_EQ(namesIn(*listNetworkAdapters(&standInQuery)),
            (std::vector<std::wstring>{L"if1", L"if3"}));

  // A machine with only a loopback and a tunnel adapter has none to list.
  script = Script();
  script.types = {IF_TYPE_SOFTWARE_LOOPBACK, IF_TYPE_TUNNEL};
  EXPECT_EQ(listNetworkAdapters(&standInQuery)->size(), 0);
}

TEST(NetworkAdaptersTest, ABufferTooSmallIsMadeAsLargeAsWindowsAsks) {
  script = Script();
  script.overflows = 1;
  script.wantedSize = 20000;
  script.types = {IF_TYPE_ETHERNET_CSMACD};
  EXPECT_EQ(listNetworkAdapters(&standInQuery)->size(), 1);
  // The first try uses 15000 bytes, and the second exactly the size that the overflow reported.
  EXPECT_EQ(script.sizes, (std::vector<ULONG>{15000, 20000}));

  // Four tries, then no list.
  script = Script();
  script.overflows = 100;
  script.wantedSize = 30000;
  script.types = {IF_TYPE_ETHERNET_CSMACD};
  EXPECT_EQ(listNetworkAdapters(&standInQuery)->size(), 0);
  // The script would overflow 100 times, so the four recorded sizes show that the limit lies in
  // the caller. The outcome is an empty list, not an exception.
  EXPECT_EQ(script.sizes, (std::vector<ULONG>{15000, 30000, 30000, 30000}));
}

TEST(NetworkAdaptersTest, AFailingQueryListsNothing) {
  for (DWORD error : {ERROR_NO_DATA, ERROR_INVALID_PARAMETER, ERROR_NOT_ENOUGH_MEMORY}) {
    script = Script();
    script.error = static_cast<ULONG>(error);
    // An adapter is scripted although the error comes first, so an entry would appear if the error
    // were ignored.
    script.types = {IF_TYPE_ETHERNET_CSMACD};
    EXPECT_EQ(listNetworkAdapters(&standInQuery)->size(), 0) << error;
    // Only an overflow leads to another try; these errors end the query after one call.
    EXPECT_EQ(script.sizes.size(), 1u) << error;
  }
}

TEST(NetworkAdaptersTest, ABufferThatCannotBeHadRaisesOutOfMemory) {
  script = Script();
  script.overflows = 1;
  // 256 bytes short of 4 GB, a request that must end in the exception and not in a second query.
  script.wantedSize = 0xFFFFFF00u;
  try {
    listNetworkAdapters(&standInQuery);
    // Reached only when nothing was thrown; without it the test would pass silently in that case.
    ADD_FAILURE() << "no error";
  } catch (const COutOfmemoryException& e) {
    EXPECT_EQ(wide(e.getDescription()), L"Not enought memory for 'IP_ADAPTER_ADDRESSES'");
    // The exception must carry the size that the query asked for, unchanged and unsigned.
    EXPECT_EQ(e.getRequestedSize(), 0xFFFFFF00u);
  }
}

}  // namespace
}  // namespace ovra::win32
