#include "streams/win32/CPathes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CURIFormatError.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "text/String.h"

// Wine opens long paths even without the \\?\ prefix and cannot open UNC paths, so the
// long and UNC cases check the path strings, not whether a file opens.

namespace ovra::win32 {
namespace {

using testsupport::stringOf;
using testsupport::textOf;
using testsupport::wide;

CURI uriOf(const std::wstring& units) {
  return CURI(stringOf(units));
}

class CPathesTest : public ::testing::Test {
protected:
  P<CPathes> pathes = CPathes::create();

  std::wstring native(const std::wstring& uri, bool textForOtherSchemes = false) {
    return wide(pathes->uriToNativePath(uriOf(uri), textForOtherSchemes));
  }
  std::wstring uriText(const std::wstring& path) {
    return textOf(*pathes->nativePathToURI(stringOf(path)));
  }
};

struct Conversion {
  std::wstring from;
  std::wstring to;
};

TEST_F(CPathesTest, UriToNativePath) {
  const std::vector<Conversion> cases = {
      {L"file:///c:/Music/a%20b.flac", L"c:\\Music\\a b.flac"},
      {L"FILE:///C:/x", L"C:\\x"},
      {L"file:///c:/a%23b%25c%3F.txt?q#f", L"c:\\a#b%c?.txt"},
      {L"file:///c:/%C3%A9/%E4%B8%80", L"c:\\\u00E9\\\u4E00"},
      {L"file://server/share/x.txt", L"\\\\server\\share\\x.txt"},
      {L"file://server", L"\\\\server\\"},
      {L"a/b", L"a\\b"},
      {L"/c:/x", L"c:\\x"},
      // A rooted path without a drive stays rooted.
      {L"/dir/f.txt", L"\\dir\\f.txt"},
      {L"file:///dir/f.txt", L"\\dir\\f.txt"},
      {L"file:///", L"\\"},
      {L"//server/share", L"\\\\server\\share"},
      // ".." stays at the root of a drive or a share, as in c:\..\x.
      {L"file:///c:/../x", L"c:\\x"},
      {L"file:///D:/%2e%2e/x.txt", L"D:\\x.txt"},
      {L"file:///c:/a/../../x", L"c:\\x"},
      {L"file://server/share/../x", L"\\\\server\\share\\x"},
      {L"file:////server/share/a/../../x", L"\\\\server\\share\\x"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from));
    EXPECT_EQ(native(c.from, false), c.to);
    EXPECT_EQ(native(c.from, true), c.to);
  }
  EXPECT_EQ(native(L"x://h/p", true), L"x://h/p");
  EXPECT_EQ(native(L"x://h/p", false), L"");
  EXPECT_EQ(native(L"registry:HKEY_CURRENT_USER/Software", true),
            L"registry:HKEY_CURRENT_USER/Software");
  EXPECT_EQ(native(L"", true), L"");
  EXPECT_EQ(native(L"", false), L"");
  EXPECT_FALSE(pathes->uriToNativePath(CURI(), true)->isNull());
}

std::wstring repeated(wchar_t c, size_t count) {
  return std::wstring(count, c);
}

TEST_F(CPathesTest, LongPathsGetTheLongForm) {
  // "c:\" and 236 more characters make 239, one more makes 240.
  const std::wstring short239 = L"c:\\" + repeated(L'a', 236);
  const std::wstring long240 = short239 + L"b";
  ASSERT_EQ(short239.size(), 239u);
  EXPECT_EQ(native(L"file:///c:/" + repeated(L'a', 236)), short239);
  EXPECT_EQ(native(L"file:///c:/" + repeated(L'a', 236) + L"b"), L"\\\\?\\" + long240);

  EXPECT_EQ(native(L"file://server/share/" + repeated(L'u', 240)),
            L"\\\\?\\UNC\\server\\share\\" + repeated(L'u', 240));

  // UTF-16 units count, as in MAX_PATH: the drive and 119 characters outside the BMP are
  // 122 characters but 241 units.
  std::wstring clefs;
  for (int i = 0; i < 119; ++i) clefs += L"\U0001D11E";
  EXPECT_EQ(native(L"file:///c:/" + clefs).substr(0, 4), L"\\\\?\\");

  for (const std::wstring& uri : {L"a/" + repeated(L'r', 240), L"/" + repeated(L'r', 240),
                                  L"file:///dir/" + repeated(L'r', 240)}) {
    SCOPED_TRACE(testing::PrintToString(uri.substr(0, 12)));
    try {
      native(uri);
      ADD_FAILURE() << "no error";
    } catch (const CError& e) {
      EXPECT_EQ(wide(e.getTitle()), L"Error");
      const std::wstring prefix =
          L"Error: Windows path is longer than MAX_PATH and the limit cannot be "
          L"circumvented (path='";
      const std::wstring description = wide(e.getDescription());
      EXPECT_EQ(description.substr(0, prefix.size()), prefix);
      EXPECT_EQ(description.substr(description.size() - 3), L"').");
      EXPECT_NE(description.find(repeated(L'r', 240)), std::wstring::npos);
    }
  }
}

// Windows ends a path at U+0000 and would act on the file named by the part before it.
TEST_F(CPathesTest, APathThatHoldsZeroIsRefused) {
  for (const std::wstring& uri : {std::wstring(L"file:///c:/a%00b.txt"), std::wstring(L"a%00/b"),
                                  std::wstring(L"file:///c:/a\0b", 14)}) {
    SCOPED_TRACE(testing::PrintToString(uri));
    CURI zero(stringOf(uri));
    EXPECT_THROW(pathes->uriToNativePath(zero, true), CURIFormatError);
    EXPECT_FALSE(pathes->exists(zero));
  }
  // A native path that holds it converts, with the escape, and stays refused.
  P<IURI> uri = pathes->nativePathToURI(stringOf(std::wstring(L"c:\\a\0b", 6)));
  EXPECT_EQ(textOf(*uri), L"file:///c:/a%00b");
  EXPECT_THROW(pathes->uriToNativePath(*uri, false), CURIFormatError);
}

TEST_F(CPathesTest, NativePathToURI) {
  const std::vector<Conversion> cases = {
      {L"c:\\Music\\a b.flac", L"file:///c:/Music/a%20b.flac"},
      {L"c:\\a#b%c d.txt", L"file:///c:/a%23b%25c%20d.txt"},
      {L"c:\\\u00E9.txt", L"file:///c:/\u00E9.txt"},
      {L"\\\\?\\c:\\x", L"file:///c:/x"},
      {L"\\\\?\\UNC\\server\\share\\x", L"file://server/share/x"},
      {L"\\\\server\\share\\x.txt", L"file://server/share/x.txt"},
      {L"\\\\server", L"file://server"},
      {L"\\\\server\\", L"file://server/"},
      {L"x\\y", L"x/y"},
      {L"\\dir\\f.txt", L"/dir/f.txt"},
      {L"c:\\a\\..\\b", L"file:///c:/b"},
      // ".." stays at the root of a drive or share rather than taking it away.
      {L"c:\\a\\..\\..\\x", L"file:///c:/x"},
      {L"c:\\..", L"file:///c:/"},
      {L"\\\\server\\share\\..\\x", L"file://server/share/x"},
      {L"\\\\server\\share\\a\\.\\..\\..\\..\\x", L"file://server/share/x"},
      {L"c:..\\x", L"file:///c:../x"},
      {L"c:/mixed\\slashes", L"file:///c:/mixed/slashes"},
      {L"", L""},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from));
    EXPECT_EQ(uriText(c.from), c.to);
  }
  P<IURI> drive = pathes->nativePathToURI(String(L"c:\\Music\\a b.flac"));
  EXPECT_EQ(wide(drive->getPath()), L"/c:/Music/a b.flac");
  EXPECT_TRUE(drive->isScheme(String(L"file")));
  EXPECT_EQ(wide(drive->getHost()), L"");
  P<IURI> server = pathes->nativePathToURI(String(L"\\\\server"));
  EXPECT_FALSE(server->hasPath());
  EXPECT_EQ(wide(server->getHost()), L"server");
  P<IURI> relative = pathes->nativePathToURI(String(L"x\\y"));
  EXPECT_TRUE(relative->isRelative());
  EXPECT_FALSE(relative->hasHost());
}

TEST_F(CPathesTest, ConvertingBackAndForthGivesTheShortForm) {
  const std::wstring longDrive = L"c:\\" + repeated(L'l', 250);
  const std::vector<Conversion> cases = {
      {L"c:\\Music\\a b.flac", L"c:\\Music\\a b.flac"},
      {L"c:\\a#b%c d;e@f+g$h.txt", L"c:\\a#b%c d;e@f+g$h.txt"},
      {L"c:\\%41%zz", L"c:\\%41%zz"},
      {L"\\\\server\\share\\x.txt", L"\\\\server\\share\\x.txt"},
      {L"\\\\?\\c:\\x", L"c:\\x"},
      {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
      {L"x\\y z", L"x\\y z"},
      {L"\\dir\\f.txt", L"\\dir\\f.txt"},
      {L"\\", L"\\"},
      {L"c:\\", L"c:\\"},
      {L"\\\\?\\" + longDrive, L"\\\\?\\" + longDrive},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from.substr(0, 40)));
    P<IURI> uri = pathes->nativePathToURI(stringOf(c.from));
    EXPECT_EQ(wide(pathes->uriToNativePath(*uri, false)), c.to);
  }
}

// A string drops an unpaired surrogate unit wherever it is appended; the URI holds it as
// the escapes of its three-byte form, and the path comes back with the unit. (Wine keeps
// file names in UTF-8 and cannot create one that holds such a unit, so no file is made.)
TEST_F(CPathesTest, UnpairedSurrogatesNameTheSameFile) {
  const std::wstring high(1, L'\xD800');
  const std::wstring low(1, L'\xDFFF');
  const std::vector<Conversion> cases = {
      {L"C:\\dir\\" + high + L"x.txt", L"file:///C:/dir/%ED%A0%80x.txt"},
      {L"C:\\" + low + L"\\" + high, L"file:///C:/%ED%BF%BF/%ED%A0%80"},
      {L"\\\\server\\share\\" + low + L".txt", L"file://server/share/%ED%BF%BF.txt"},
      {L"dir\\" + high, L"dir/%ED%A0%80"},
      {L"C:\\" + repeated(L'l', 250) + high, L"file:///C:/" + repeated(L'l', 250) + L"%ED%A0%80"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from.substr(0, 40)));
    P<IURI> uri = pathes->nativePathToURI(stringOf(c.from));
    EXPECT_EQ(textOf(*uri), c.to);
    const std::wstring back = wide(pathes->uriToNativePath(*uri, false));
    EXPECT_EQ(back, c.from.size() < 240 ? c.from : L"\\\\?\\" + c.from);
    EXPECT_EQ(wide(pathes->uriToNativePath(uriOf(c.to), false)), back);
  }
}

TEST_F(CPathesTest, ExistsOpensFilesOnly) {
  testsupport::TempFolder folder;
  const std::wstring file = folder.path() + L"\\a b#%.txt";
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);

  EXPECT_TRUE(pathes->exists(*pathes->nativePathToURI(stringOf(file))));
  EXPECT_FALSE(
      pathes->exists(*pathes->nativePathToURI(stringOf(folder.path() + L"\\missing.txt"))));
  // Opening a folder needs backup semantics, which the probe does not ask for.
  EXPECT_FALSE(pathes->exists(*pathes->nativePathToURI(stringOf(folder.path()))));
  EXPECT_FALSE(pathes->exists(CURI(String(L"x://h/p"))));
  EXPECT_FALSE(pathes->exists(CURI()));
}

TEST_F(CPathesTest, CheckFileName) {
  String invalid(L"");
  EXPECT_FALSE(pathes->checkFileName(String(L"a?b*c"), invalid));
  EXPECT_EQ(wide(invalid), L"?, *");

  String untouched(L"kept");
  EXPECT_TRUE(pathes->checkFileName(String(L"valid name.txt"), untouched));
  EXPECT_EQ(wide(untouched), L"kept");

  // The caller's text is appended to, and every occurrence counts.
  String appended(L"x");
  EXPECT_FALSE(pathes->checkFileName(String(L"a??"), appended));
  EXPECT_EQ(wide(appended), L"x, ?, ?");

  String all(L"");
  EXPECT_FALSE(pathes->checkFileName(String(L"\"*/:<>?\\|"), all));
  EXPECT_EQ(wide(all), L"\", *, /, :, <, >, ?, \\, |");

  // Control characters and device names are not its business.
  String none(L"");
  EXPECT_TRUE(pathes->checkFileName(stringOf(std::wstring(L"CON\x01\t\0", 6)), none));
  EXPECT_TRUE(pathes->checkFileName(String(L""), none));
  EXPECT_EQ(wide(none), L"");
}

TEST_F(CPathesTest, EnvironmentStrings) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"OVRA_PATHES_TEST", L"C:\\value"));
  EXPECT_EQ(wide(pathes->expandEnvironmentStrings(String(L"%OVRA_PATHES_TEST%\\x"))),
            L"C:\\value\\x");
  EXPECT_EQ(wide(pathes->expandEnvironmentStrings(String(L"%OVRA_PATHES_UNSET%"))),
            L"%OVRA_PATHES_UNSET%");
  EXPECT_EQ(wide(pathes->expandEnvironmentStrings(String(L""))), L"");

  // More than the buffer holds is an error, not a cut-off text.
  const std::wstring big(20000, L'v');
  ASSERT_TRUE(SetEnvironmentVariableW(L"OVRA_PATHES_BIG", big.c_str()));
  try {
    pathes->expandEnvironmentStrings(String(L"%OVRA_PATHES_BIG%%OVRA_PATHES_BIG%"));
    ADD_FAILURE() << "no error";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), L"error expanding environmental string");
    EXPECT_EQ(wide(e.getTitle()), L"Error");
  }
  SetEnvironmentVariableW(L"OVRA_PATHES_BIG", nullptr);

  // A path under a known folder comes back with a reference that expands to it again.
  const String expanded = pathes->expandEnvironmentStrings(String(L"%USERPROFILE%\\f.txt"));
  const String collapsed = pathes->unexpandEnvironmentStrings(expanded);
  EXPECT_NE(wide(collapsed).find(L'%'), std::wstring::npos);
  EXPECT_EQ(wide(pathes->expandEnvironmentStrings(collapsed)), wide(expanded));
}

TEST(PathesServiceTest, TheFreeFunctionsAskTheGlobalConverter) {
  P<IPathes>& global = getPathes();
  ASSERT_TRUE(global);
  EXPECT_EQ(&getPathes(), &global);
  EXPECT_NE(dynamic_cast<CPathes*>(global.get()), nullptr);

  P<IURI> uri = nativePathToURI(String(L"\\\\server\\share\\a b.txt"));
  EXPECT_EQ(textOf(*uri), L"file://server/share/a%20b.txt");
  EXPECT_EQ(wide(uriToNativePath(*uri, false)), L"\\\\server\\share\\a b.txt");
  EXPECT_EQ(wide(uriToNativePath(CURI(String(L"x:y")), true)), L"x:y");
}

}  // namespace
}  // namespace ovra::win32
