#include "win32/filesystem/icons/IconLoader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CParseError.h"
#include "streams/uri/CURI.h"
#include "tests/support/IconFixtures.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/icons/CWin32IconHandleURI.h"
#include "win32/filesystem/icons/IconURIs.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {
namespace {

CURI uriOf(const std::wstring& text) {
  return CURI(testsupport::stringOf(text));
}

std::wstring handleText(const void* handle) {
  return std::to_wstring(reinterpret_cast<uintptr_t>(handle));
}

// Loads and destroys; true when a handle came back.
bool loads(const CURI& uri) {
  HICON icon = loadIconFromURI(uri, 16, 16, 0);
  if (icon) DestroyIcon(icon);
  return icon != nullptr;
}

TEST(IconLoaderTest, ModuleResourcesOfLoadedModules) {
  const std::wstring shell32 = handleText(GetModuleHandleW(L"shell32.dll"));
  // "*3" reaches Windows as "#3", the resource ID 3; a name with "*" itself names nothing.
  HICON icon = loadIconFromURI(uriOf(L"winModRes://" + shell32 + L"/*3"), 16, 16, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(testsupport::pixelsOf(icon).size(), 16u * 16u);
  DestroyIcon(icon);
  EXPECT_TRUE(loads(uriOf(L"WINMODRES://" + shell32 + L"/*1")));
  // Without a module handle the executable is asked, which has no icons.
  EXPECT_FALSE(loads(uriOf(L"winModRes:/*3")));
  EXPECT_FALSE(loads(uriOf(L"winModRes:///*3")));
  EXPECT_FALSE(loads(uriOf(L"winModRes://" + shell32 + L"/*999999")));
}

TEST(IconLoaderTest, ModuleHandlesMustNameLoadedModules) {
  // Each would make LoadImageW read a resource directory at an arbitrary address.
  const std::wstring heap = handleText(GetProcessHeap());
  for (const std::wstring& module : {std::wstring(L"1"), std::wstring(L"-4096"), heap,
                                     std::wstring(L"4294967296"), std::wstring(L"0")}) {
    SCOPED_TRACE(testsupport::utf8(testsupport::stringOf(module)));
    EXPECT_FALSE(loads(uriOf(L"winModRes://" + module + L"/*3")));
  }
  EXPECT_THROW(loads(uriOf(L"winModRes://shell32/*3")), CParseError);
}

TEST(IconLoaderTest, HandleURIsHandTheirHandleOver) {
  HICON original = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  P<IURI> carrier = makeIconHandleURI(original);
  HICON taken = loadIconFromURI(*carrier, 16, 16, 0);
  EXPECT_EQ(taken, original);
  carrier = nullptr;
  EXPECT_TRUE(testsupport::isIcon(taken));  // the URI no longer owns it
  DestroyIcon(taken);
}

TEST(IconLoaderTest, ParsedHandlesGiveCopies) {
  HICON original = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  const CURI parsed = uriOf(L"winHandle:/" + handleText(original));
  HICON copy = loadIconFromURI(parsed, 16, 16, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  DestroyIcon(copy);
  EXPECT_TRUE(testsupport::isIcon(original));

  // A carrier that has given its handle up is a plain number as well.
  P<IURI> carrier = makeIconHandleURI(original);
  HICON taken = loadIconFromURI(*carrier, 16, 16, 0);
  HICON again = loadIconFromURI(*carrier, 16, 16, 0);
  EXPECT_EQ(taken, original);
  EXPECT_NE(again, original);
  DestroyIcon(again);
  DestroyIcon(taken);

  // Numbers that name no icon.
  EXPECT_EQ(loadIconFromURI(uriOf(L"winHandle:/" + handleText(original)), 16, 16, 0), nullptr);
  EXPECT_EQ(loadIconFromURI(uriOf(L"winHandle:/" + handleText(GetDesktopWindow())), 16, 16, 0),
            nullptr);
  EXPECT_EQ(loadIconFromURI(uriOf(L"winHandle:/0"), 16, 16, 0), nullptr);
  EXPECT_EQ(loadIconFromURI(uriOf(L"winHandle:/4294967297"), 16, 16, 0), nullptr);
  EXPECT_THROW(loadIconFromURI(uriOf(L"winHandle:/12ab"), 16, 16, 0), CParseError);
  EXPECT_THROW(loadIconFromURI(uriOf(L"winHandle:/-5"), 16, 16, 0), CParseError);
}

TEST(IconLoaderTest, AnyOtherURIIsAnIconFile) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\two sizes.ico";
  testsupport::writeIconFile(path, {{32, 0xFF0000FFu}, {16, 0xFF00FF00u}});
  const P<IURI> file = nativePathToURIViaSystem(testsupport::stringOf(path));

  HICON small = loadIconFromURI(*file, 16, 16, 0);
  ASSERT_NE(small, nullptr);
  const std::vector<uint32_t> pixels = testsupport::pixelsOf(small);
  ASSERT_EQ(pixels.size(), 16u * 16u);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u);
  DestroyIcon(small);

  EXPECT_FALSE(loads(CURI(*file, uriOf(L"missing.ico"))));
  EXPECT_FALSE(loads(uriOf(L"http://example.com/a.ico")));
}

}  // namespace
}  // namespace ovra::win32
