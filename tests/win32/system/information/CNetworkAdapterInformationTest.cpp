// First: its socket header must come before <windows.h>.
#include "win32/system/information/CNetworkAdapterInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/collections/IArray.h"
#include "core/errors/CError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CParseError.h"
#include "core/object/CObject.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

// An adapter entry as GetAdaptersAddresses writes one, with the texts it points to.
class Entry {
public:
  explicit Entry(const char* guid) : guid(guid) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  std::string guid;
  std::wstring description;
  std::wstring friendlyName;
  std::wstring dnsSuffix;
  std::vector<BYTE> address;
  DWORD flags = 0;

  const IP_ADAPTER_ADDRESSES* get() {
    record = {};
    record.Length = sizeof(record);
    record.AdapterName = &guid[0];
    record.Description = &description[0];
    record.FriendlyName = &friendlyName[0];
    record.DnsSuffix = &dnsSuffix[0];
    record.PhysicalAddressLength = static_cast<DWORD>(address.size());
    std::memcpy(record.PhysicalAddress, address.data(),
                std::min(address.size(), sizeof(record.PhysicalAddress)));
    record.Flags = flags;
    record.IfType = IF_TYPE_ETHERNET_CSMACD;
    return &record;
  }

private:
  IP_ADAPTER_ADDRESSES record = {};
};

std::wstring macText(const CNetworkAdapterInformation& adapter) {
  String text;
  return wide(adapter.getMacAddress()->toString(text));
}

TEST(CNetworkAdapterInformationTest, EmptyNamesAreTheGuidName) {
  const char* guid = "{5A1B2C3D-0000-4000-8000-000000000001}";
  struct Case {
    const wchar_t* description;
    const wchar_t* friendlyName;
    const wchar_t* expectedDescription;
    const wchar_t* expectedFriendlyName;
  };
  const Case cases[] = {
      {L"Fast Ethernet", L"LAN", L"Fast Ethernet", L"LAN"},
      {L"", L"LAN", L"{5A1B2C3D-0000-4000-8000-000000000001}", L"LAN"},
      {L"Fast Ethernet", L"", L"Fast Ethernet", L"{5A1B2C3D-0000-4000-8000-000000000001}"},
      {L"", L"", L"{5A1B2C3D-0000-4000-8000-000000000001}",
       L"{5A1B2C3D-0000-4000-8000-000000000001}"},
  };
  for (const Case& c : cases) {
    Entry entry(guid);
    entry.description = c.description;
    entry.friendlyName = c.friendlyName;
    entry.dnsSuffix = L"example.invalid";
    CNetworkAdapterInformation adapter(entry.get(), nullptr);
    EXPECT_EQ(wide(adapter.getDescription()), c.expectedDescription);
    EXPECT_EQ(wide(adapter.getFriendlyName()), c.expectedFriendlyName);
    EXPECT_EQ(wide(adapter.getDnsSuffix()), L"example.invalid");
  }
}

TEST(CNetworkAdapterInformationTest, TheMacAddressIsTheFirstSixBytesOfTheField) {
  struct Case {
    std::vector<BYTE> address;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{}, L"00-00-00-00-00-00"},
      {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, L"00-1A-2B-3C-4D-5E"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, L"01-02-03-04-05-06"},
      // A shorter address is read on into the zeroed rest of the field.
      {{0xAA, 0xBB, 0xCC}, L"AA-BB-CC-00-00-00"},
  };
  for (const Case& c : cases) {
    Entry entry("{5A1B2C3D-0000-4000-8000-000000000002}");
    entry.address = c.address;
    EXPECT_EQ(macText(CNetworkAdapterInformation(entry.get(), nullptr)), c.expected);
  }
}

TEST(CNetworkAdapterInformationTest, DhcpIsTheEntrysDhcpFlag) {
  for (DWORD flags : {0x0u, 0x4u, 0x180u, 0x184u}) {
    Entry entry("{5A1B2C3D-0000-4000-8000-000000000003}");
    entry.flags = flags;
    EXPECT_EQ(CNetworkAdapterInformation(entry.get(), nullptr).isDhcpEnabled(), (flags & 0x4) != 0)
        << flags;
  }
}

// Driver entries of the test's own below the network adapter class key of the machine,
// which is made for the test when Windows has none; all go with the object.
class DriverEntries {
public:
  static constexpr const wchar_t* kClassKey =
      L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

  DriverEntries() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    madeClassKey = disposition == REG_CREATED_NEW_KEY;
    if (key) RegCloseKey(key);
  }
  ~DriverEntries() {
    for (const std::wstring& name : names)
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kClassKey) + L"\\" + name).c_str());
    if (madeClassKey) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kClassKey);
  }
  DriverEntries(const DriverEntries&) = delete;
  DriverEntries& operator=(const DriverEntries&) = delete;

  // A new driver entry; each value is written when given, texts with exactly the units
  // given (so a terminator, or none, is the caller's choice).
  void add(const std::optional<std::wstring>& instanceId,
           const std::optional<DWORD>& characteristics,
           const std::optional<std::wstring>& busType) {
    const std::wstring name = L"qbvntest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(names.size());
    names.push_back(name);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kClassKey) + L"\\" + name).c_str(),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (instanceId) setText(key, L"NetCfgInstanceId", *instanceId);
    if (characteristics)
      RegSetValueExW(key, L"Characteristics", 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&*characteristics), sizeof(DWORD));
    if (busType) setText(key, L"BusType", *busType);
    RegCloseKey(key);
  }

  // A "BusType" written as a number rather than as text.
  void addNumericBusType(const std::wstring& instanceId, DWORD busType) {
    add(instanceId + std::wstring(1, L'\0'), 0x84, std::nullopt);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kClassKey) + L"\\" + names.back()).c_str(),
                      0, KEY_SET_VALUE, &key),
        ERROR_SUCCESS);
    RegSetValueExW(key, L"BusType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&busType),
                   sizeof(busType));
    RegCloseKey(key);
  }

private:
  static void setText(HKEY key, const wchar_t* name, const std::wstring& units) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(units.data()),
                   static_cast<DWORD>(units.size() * sizeof(wchar_t)));
  }

  std::vector<std::wstring> names;
  bool madeClassKey = false;
};

// With its terminator, as Windows writes texts.
std::wstring terminated(const std::wstring& text) {
  return text + std::wstring(1, L'\0');
}

TEST(CNetworkAdapterInformationTest, TheDriverEntryTellsKindAndBus) {
  DriverEntries drivers;
  struct Case {
    const char* adapterGuid;
    std::optional<std::wstring> instanceId;  // nullopt: no driver entry for the adapter
    std::optional<DWORD> characteristics;
    std::optional<std::wstring> busType;
    bool physical;
    int32_t busTypeExpected;
  };
  const std::vector<Case> cases = {
      // The GUIDs compare without regard to case.
      {"{5a1b2c3d-0000-4000-8000-0000000000a1}",
       terminated(L"{5A1B2C3D-0000-4000-8000-0000000000A1}"), 0x84, terminated(L"5"), true, 5},
      {"{5A1B2C3D-0000-4000-8000-0000000000A2}",
       terminated(L"{5a1b2c3d-0000-4000-8000-0000000000a2}"), 0x1, terminated(L"5"), false, 5},
      // A missing "Characteristics" counts as -1, whose physical bit is set.
      {"{5A1B2C3D-0000-4000-8000-0000000000A3}",
       terminated(L"{5A1B2C3D-0000-4000-8000-0000000000A3}"), std::nullopt, std::nullopt, true, 0},
      {"{5A1B2C3D-0000-4000-8000-0000000000A4}",
       terminated(L"{5A1B2C3D-0000-4000-8000-0000000000A4}"), 0x84, std::nullopt, true, 0},
      {"{5A1B2C3D-0000-4000-8000-0000000000A5}", std::nullopt, std::nullopt, std::nullopt, false,
       0},
      {"{5A1B2C3D-0000-4000-8000-0000000000A6}",
       terminated(L"{5A1B2C3D-0000-4000-8000-0000000000A6}"), 0x84, terminated(L"-3"), true, -3},
      // Texts end at their first zero unit, as Windows reads them, and need none at all.
      {"{5A1B2C3D-0000-4000-8000-0000000000A7}",
       std::wstring(L"{5A1B2C3D-0000-4000-8000-0000000000A7}\0junk", 43), 0x84,
       std::wstring(L"7\0x", 3), true, 7},
      {"{5A1B2C3D-0000-4000-8000-0000000000A8}", L"{5A1B2C3D-0000-4000-8000-0000000000A8}", 0x84,
       L"8", true, 8},
  };
  for (const Case& c : cases) {
    if (c.instanceId) drivers.add(c.instanceId, c.characteristics, c.busType);
  }
  // A "BusType" that is no text reads as the default, -1.
  drivers.addNumericBusType(L"{5A1B2C3D-0000-4000-8000-0000000000A9}", 5);

  for (const Case& c : cases) {
    Entry entry(c.adapterGuid);
    CNetworkAdapterInformation adapter(entry.get());
    EXPECT_EQ(adapter.isPhysical(), c.physical) << c.adapterGuid;
    EXPECT_EQ(adapter.isVirtual(), !c.physical) << c.adapterGuid;
    EXPECT_EQ(adapter.getBusType(), c.busTypeExpected) << c.adapterGuid;
  }
  Entry numeric("{5A1B2C3D-0000-4000-8000-0000000000A9}");
  EXPECT_EQ(CNetworkAdapterInformation(numeric.get()).getBusType(), -1);
}

TEST(CNetworkAdapterInformationTest, ABusTypeThatIsNoNumberRaisesTheParseError) {
  DriverEntries drivers;
  int index = 0;
  for (const wchar_t* busType : {L"x5", L"5 ", L"0x5", L"five"}) {
    const std::wstring guid =
        L"{5A1B2C3D-0000-4000-8000-0000000000B" + std::to_wstring(index++) + L"}";
    drivers.add(terminated(guid), 0x84, terminated(busType));
    Entry entry(testsupport::utf8(testsupport::stringOf(guid)).c_str());
    try {
      CNetworkAdapterInformation adapter(entry.get());
      ADD_FAILURE() << "no error for \"" << testsupport::utf8(testsupport::stringOf(busType))
                    << "\"";
    } catch (const CParseError& e) {
      EXPECT_EQ(wide(e.getDescription()), L"Error parsing integer.");
    }
  }
}

// A class key of the test's own: driver entries by name, some of them closed to readers.
struct Driver {
  std::wstring instanceId;
  int32_t characteristics;
  std::wstring busType;
  bool closed = false;
};

// Stands in for a registry store: only what the adapter object reads answers.
class CStandInStore : public CObject, public virtual IValueStore {
public:
  explicit CStandInStore(std::vector<std::pair<std::wstring, Driver>> drivers)
      : drivers(std::move(drivers)) {}
  explicit CStandInStore(const Driver& driver) : driver(driver), isDriver(true) {}

  P<IConstEnum> getKeyNames() override {
    P<IArray> names = createArray();
    for (const auto& entry : drivers)
      names->add(P<IBase>(testsupport::stringOf(entry.first).get()));
    return names->getConstEnum();
  }
  P<IValueStore> openKey(const String& name, int32_t /*mode*/) override {
    for (const auto& entry : drivers) {
      if (entry.first != wide(name)) continue;
      if (entry.second.closed) throw CError(String("Access is denied."), String(String::Null()));
      return P<IValueStore>::adopt(new CStandInStore(entry.second));
    }
    return P<IValueStore>();
  }
  String getString(const String& name, const String& defaultValue, bool* /*found*/) override {
    if (wide(name) == L"NetCfgInstanceId") return testsupport::stringOf(driver.instanceId);
    if (wide(name) == L"BusType") return testsupport::stringOf(driver.busType);
    return defaultValue;
  }
  int32_t getInt(const String& name, int32_t defaultValue, bool* /*found*/) override {
    return wide(name) == L"Characteristics" ? driver.characteristics : defaultValue;
  }
  bool hasValue(const String& name) override { return isDriver && wide(name) == L"BusType"; }

  void setString(const String&, const String&) override { unexpected(); }
  void setInt(const String&, int32_t) override { unexpected(); }
  void setInt64(const String&, int64_t) override { unexpected(); }
  void setBool(const String&, bool) override { unexpected(); }
  void setDouble(const String&, double) override { unexpected(); }
  void setMemoryBlock(const String&, const IMemoryBlock&) override { unexpected(); }
  void setBinary(const String&, const void*, int32_t) override { unexpected(); }
  int64_t getInt64(const String&, int64_t, bool*) override { unexpected(); }
  bool getBool(const String&, bool, bool*) override { unexpected(); }
  double getDouble(const String&, double, bool*) override { unexpected(); }
  P<IMemoryBlock> getMemoryBlock(const String&, const P<IMemoryBlock>&, bool*) override {
    unexpected();
  }
  bool hasKey(const String&) override { unexpected(); }
  P<IConstEnum> getValueNames() override { unexpected(); }
  void deleteValue(const String&) override { unexpected(); }
  void deleteKey(const String&) override { unexpected(); }
  void flush() override { unexpected(); }
  void reload() override { unexpected(); }

private:
  [[noreturn]] void unexpected() const {
    throw CMethodNotImplementedError(String("stand-in store"), this, nullptr);
  }

  std::vector<std::pair<std::wstring, Driver>> drivers;
  Driver driver;
  bool isDriver = false;
};

// Windows keeps keys of the class (its "Properties") closed to readers: they are passed
// over like keys of other adapters.
TEST(CNetworkAdapterInformationTest, KeysClosedToReadersArePassedOver) {
  const std::wstring guid = L"{5A1B2C3D-0000-4000-8000-0000000000C1}";
  P<CStandInStore> adapterClass = P<CStandInStore>::adopt(new CStandInStore({
      {L"0000", {L"{5A1B2C3D-0000-4000-8000-0000000000C0}", 0x84, L"1"}},
      {L"Properties", {guid, 0x1, L"9", true}},
      {L"0001", {guid, 0x84, L"5"}},
  }));
  Entry entry("{5A1B2C3D-0000-4000-8000-0000000000C1}");
  CNetworkAdapterInformation adapter(entry.get(), adapterClass.get());
  EXPECT_TRUE(adapter.isPhysical());
  EXPECT_EQ(adapter.getBusType(), 5);
}

P<CNetworkAdapterInformation> adapterOf(bool physical, int32_t busType) {
  const Driver driver{L"{5A1B2C3D-0000-4000-8000-0000000000D1}", physical ? 0x84 : 0x1,
                      std::to_wstring(busType)};
  P<CStandInStore> adapterClass = P<CStandInStore>::adopt(new CStandInStore({{L"0000", driver}}));
  Entry entry("{5A1B2C3D-0000-4000-8000-0000000000D1}");
  return P<CNetworkAdapterInformation>::adopt(
      new CNetworkAdapterInformation(entry.get(), adapterClass.get()));
}

TEST(CNetworkAdapterInformationTest, AdaptersOfOneKindCompareByBusTypeHigherFirst) {
  P<CNetworkAdapterInformation> pci = adapterOf(true, 5);
  P<CNetworkAdapterInformation> isa = adapterOf(true, 1);
  P<CNetworkAdapterInformation> otherPci = adapterOf(true, 5);
  P<CNetworkAdapterInformation> virtualPci = adapterOf(false, 5);
  EXPECT_EQ(pci->compareTo(isa.get()), -1);
  EXPECT_EQ(isa->compareTo(pci.get()), 1);
  EXPECT_EQ(pci->compareTo(otherPci.get()), 0);
  // Kinds are not ordered: either way round the answer is 1.
  EXPECT_EQ(pci->compareTo(virtualPci.get()), 1);
  EXPECT_EQ(virtualPci->compareTo(pci.get()), 1);
  // Neither is an object that is no adapter.
  const String text(L"no adapter");
  EXPECT_EQ(pci->compareTo(text.get()), 1);
}

}  // namespace
}  // namespace ovra::win32
