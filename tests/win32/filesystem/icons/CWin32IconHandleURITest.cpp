#include "win32/filesystem/icons/CWin32IconHandleURI.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/IconFixtures.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;

HICON newIcon() {
  return CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));  // IDI_APPLICATION
}

TEST(CWin32IconHandleURITest, NamesTheHandleInDecimal) {
  HICON icon = newIcon();
  ASSERT_NE(icon, nullptr);
  P<CWin32IconHandleURI> uri = P<CWin32IconHandleURI>::adopt(new CWin32IconHandleURI(icon));
  const std::wstring value = std::to_wstring(reinterpret_cast<uintptr_t>(icon));
  EXPECT_EQ(textOf(*uri), L"winHandle:/" + value);
  EXPECT_EQ(testsupport::wide(uri->getPath()), L"/" + value);
}

TEST(CWin32IconHandleURITest, OwnsItsHandleUntilDetached) {
  HICON kept = newIcon();
  HICON given = newIcon();
  {
    P<CWin32IconHandleURI> keeper = P<CWin32IconHandleURI>::adopt(new CWin32IconHandleURI(kept));
    P<CWin32IconHandleURI> giver = P<CWin32IconHandleURI>::adopt(new CWin32IconHandleURI(given));
    EXPECT_EQ(giver->detachIcon(), given);
    EXPECT_EQ(giver->detachIcon(), nullptr);
    EXPECT_EQ(textOf(*giver), L"winHandle:/" + std::to_wstring(reinterpret_cast<uintptr_t>(given)));
  }
  EXPECT_FALSE(testsupport::isIcon(kept));
  EXPECT_TRUE(testsupport::isIcon(given));
  DestroyIcon(given);
}

TEST(CWin32IconHandleURITest, CopiesOwnNothing) {
  HICON icon = newIcon();
  P<CWin32IconHandleURI> uri = P<CWin32IconHandleURI>::adopt(new CWin32IconHandleURI(icon));
  P<IURI> copy = uri->clone();
  EXPECT_EQ(dynamic_cast<CWin32IconHandleURI*>(copy.get()), nullptr);
  EXPECT_EQ(textOf(*copy), textOf(*uri));
  copy = nullptr;
  EXPECT_TRUE(testsupport::isIcon(icon));
  uri = nullptr;
  EXPECT_FALSE(testsupport::isIcon(icon));
}

}  // namespace
}  // namespace ovra::win32
