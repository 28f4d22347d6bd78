#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/IStreamManager.h"
#include "streams/manager/CStreamManager.h"
#include "streams/manager/OpenStream.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskStreamFactory.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra {
namespace {

TEST(getStreamManagerTest, TheGlobalManagerHoldsTheDiskFactoryAlone) {
  P<IStreamManager>& first = getStreamManager();
  EXPECT_EQ(&getStreamManager(), &first);
  CStreamManager* manager = cast<CStreamManager>(first.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->getFactoryCount(), 1);
  EXPECT_NE(cast<win32::CDiskStreamFactory>(manager->getFactoryAt(0).get()), nullptr);
}

// A Windows path becomes a "file" URI, the global manager's disk factory opens it as a
// disk input stream, reads go to the file, an exact read past the end raises, and the
// release closes the handle.
TEST(getStreamManagerTest, ARequestFromAWindowsPathToTheReleasedHandle) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\road.bin";
  ASSERT_TRUE(testsupport::writeFile(path, "abcdefgh"));

  const P<IURI> uri = nativePathToURI(String::copyOf(path.c_str()));
  ASSERT_TRUE(uri->isScheme(String(L"file")));
  P<ISeekableInStream> in = getStreamManager()->openSeekableInStream(*uri, 1);
  EXPECT_NE(cast<win32::CDiskInStream>(in.get()), nullptr);

  char bytes[8];
  EXPECT_EQ(in->read(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  EXPECT_EQ(in->readLax(bytes, 2), 2);
  EXPECT_THROW(in->read(bytes, 8), CEndOfStreamError);
  EXPECT_TRUE(in->isEOF());

  // Share 1: other readers may open the file; writers and deleters may not.
  EXPECT_EQ(testsupport::readFile(path), "abcdefgh");
  EXPECT_THROW(openOutStream(*uri, 2, 1, false), CError);
  EXPECT_FALSE(DeleteFileW(path.c_str()));

  in.reset();
  EXPECT_TRUE(DeleteFileW(path.c_str())) << "the release closed the handle";
}

TEST(getStreamManagerTest, OpeningThroughTheGlobalManager) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\saved.bin";
  const P<IURI> uri = testsupport::uriOf(path);

  P<IOutStream> out = openOutStream(*uri, 0, 2, false);
  out->write("saved", 5);
  out->close();
  P<IInStream> in = openInStream(*uri, 1);
  char bytes[5];
  in->read(bytes, 5);
  EXPECT_EQ(std::string(bytes, 5), "saved");

  const std::wstring missing = folder.path() + L"\\missing.bin";
  try {
    openInStream(*testsupport::uriOf(missing), 1);
    ADD_FAILURE() << "opened";
  } catch (const CFileNotFoundError& e) {
    EXPECT_EQ(testsupport::wide(e.getDescription()), L"The file '" + missing + L"' was not found.");
  }

  // No factory serves the "registry" scheme.
  const CURI registry(String(L"registry:HKEY_CURRENT_USER/Software"));
  EXPECT_EQ(getStreamManager()->tryOpenInStream(registry, 1), nullptr);
  EXPECT_EQ(getStreamManager()->tryOpenSeekableIOStream(registry, 0, 3, false), nullptr);
  EXPECT_THROW(openInStream(registry, 1), CFileNotFoundError);
  EXPECT_THROW(openOutStream(registry, 0, 2, false), CFileNotFoundError);
}

}  // namespace
}  // namespace ovra
