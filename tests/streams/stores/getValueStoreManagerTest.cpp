#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/stores/CValueStoreManager.h"
#include "streams/stores/CXmlValueStore.h"
#include "streams/stores/CXmlValueStoreFactory.h"
#include "streams/stores/IValueStoreManager.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CRegistryValueStore.h"
#include "streams/win32/CRegistryValueStoreFactory.h"
#include "tests/support/Files.h"
#include "tests/support/RegistryKey.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra {
namespace {

TEST(getValueStoreManagerTest, TheGlobalManagerAsksTheRegistryFactoryThenTheXmlFactory) {
  P<IValueStoreManager>& first = getValueStoreManager();
  EXPECT_EQ(&getValueStoreManager(), &first);
  CValueStoreManager* manager = cast<CValueStoreManager>(first.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->getFactoryCount(), 2);
  EXPECT_NE(cast<win32::CRegistryValueStoreFactory>(manager->getFactoryAt(0).get()), nullptr);
  EXPECT_NE(cast<CXmlValueStoreFactory>(manager->getFactoryAt(1).get()), nullptr);
}

// Each URI reaches the factory that serves it; others give null.
TEST(getValueStoreManagerTest, URIsReachTheStoreOfTheirKind) {
  testsupport::RegistryKey key;
  std::wstring keyPath = key.subKey();
  for (wchar_t& c : keyPath) {
    if (c == L'\\') c = L'/';
  }
  const CURI registry(testsupport::stringOf(L"registry:HKEY_CURRENT_USER/" + keyPath));
  P<IValueStore> store = getValueStoreManager()->openValueStore(registry, kValueStoreReadWrite);
  ASSERT_NE(cast<win32::CRegistryValueStore>(store.get()), nullptr);
  store->setInt(String(L"n"), 4);
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.subKey().c_str(), L"n", RRF_RT_REG_DWORD, nullptr,
                         &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 4u);

  testsupport::TempFolder folder;
  const P<IURI> xml = testsupport::uriOf(folder.path() + L"\\Settings.XML");
  EXPECT_NE(cast<CXmlValueStore>(
                getValueStoreManager()->openValueStore(*xml, kValueStoreReadWrite).get()),
            nullptr);
  const P<IURI> text = testsupport::uriOf(folder.path() + L"\\settings.txt");
  EXPECT_EQ(getValueStoreManager()->openValueStore(*text, kValueStoreReadWrite), nullptr);
  EXPECT_EQ(
      getValueStoreManager()->openValueStore(CURI(String(L"http://host/a.xml")), kValueStoreRead),
      nullptr);

  // A factory's error leaves the manager's open.
  EXPECT_THROW(getValueStoreManager()->openValueStore(CURI(String(L"registry:HKCU/Software")),
                                                      kValueStoreRead),
               CError);
}

}  // namespace
}  // namespace ovra
