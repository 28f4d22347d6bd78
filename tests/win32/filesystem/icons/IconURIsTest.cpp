#include "win32/filesystem/icons/IconURIs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StringConversions.h"
#include "win32/filesystem/icons/CWin32IconHandleURI.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;

TEST(IconURIsTest, SystemImageListEntries) {
  EXPECT_EQ(textOf(makeSystemIconURI(-3)), L"winsysicon:-3");
  EXPECT_EQ(textOf(makeSystemIconURI(0)), L"winsysicon:0");
  EXPECT_EQ(testsupport::wide(makeSystemIconURI(41)->getSchemeSpecificPart()), L"41");
}

TEST(IconURIsTest, IconFilesKeepTheirPathHostAndIndex) {
  struct Case {
    const wchar_t* path;
    int index;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"C:\\icons\\a.ico", 3, L"iconfile:/C:/icons/a.ico#3"},
      {L"C:\\icons\\a.ico", -1, L"iconfile:/C:/icons/a.ico#-1"},
      {L"C:\\my icons\\#1.ico", 0, L"iconfile:/C:/my%20icons/%231.ico#0"},
      {L"\\\\server\\share\\b.dll", 12, L"iconfile://server/share/b.dll#12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testsupport::utf8(String(c.path)));
    const P<IURI> uri = makeIconFileURI(String(c.path), c.index);
    EXPECT_EQ(textOf(uri), c.text);
    EXPECT_EQ(testsupport::wide(uri->getFragment()), std::to_wstring(c.index));
  }
}

TEST(IconURIsTest, HandleURIsCarryTheHandle) {
  HICON icon = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  const P<IURI> uri = makeIconHandleURI(icon);
  auto* carrier = dynamic_cast<CWin32IconHandleURI*>(uri.get());
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(textOf(uri), L"winHandle:/" + std::to_wstring(reinterpret_cast<uintptr_t>(icon)));
}

}  // namespace
}  // namespace ovra::win32
