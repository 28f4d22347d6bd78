// Runs under tests/streams/win32/with-file-size-cap.sh with a cap of 64 KiB on the files
// the program writes (tests/streams/CMakeLists.txt), as on a disk that fills up.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "streams/stores/CXmlValueStore.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "text/String.h"

namespace ovra {
namespace {

// A rewrite that the disk cannot take leaves the settings file as it was, and nothing
// beside it.
TEST(CXmlValueStoreFullDiskTest, ARewriteThatDoesNotFitKeepsTheOldFile) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\settings.xml";
  P<CXmlValueStore> store = CXmlValueStore::create(*testsupport::uriOf(path), kValueStoreReadWrite);
  store->setInt(String(L"a"), 1);
  const std::string before = testsupport::readFile(path);
  ASSERT_EQ(before, "\xEF\xBB\xBF<valuestore a=\"1\" />\n");

  const std::string big(100 * 1024, 'x');
  EXPECT_THROW(store->setString(String(L"big"), String::copyOfUTF8(big.c_str())), CError)
      << "the write across the cap passed (is the program run without its cap?)";
  EXPECT_TRUE(testsupport::readFile(path) == before) << "the old file was changed";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder.path() + L"\\*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);

  // The store still holds the change; a smaller state fits again.
  EXPECT_TRUE(store->hasValue(String(L"big")));
  store->deleteValue(String(L"big"));
  EXPECT_TRUE(testsupport::readFile(path) == before);
}

}  // namespace
}  // namespace ovra
