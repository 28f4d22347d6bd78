#include "win32/filesystem/NestedPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using testsupport::stringOf;
using testsupport::utf8;

struct Pair {
  std::wstring first;
  std::wstring second;
  bool nested;
};

// The other spellings of one place, with a folder that exists ("long name\sub") and
// names below it that do not.
class NestedPathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(at(L"long name").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(at(L"long name\\sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(at(L"long name2").c_str(), nullptr));
  }

  std::wstring at(const std::wstring& name) const { return temp.path() + L"\\" + name; }

  void expectNested(const std::vector<Pair>& pairs) {
    for (const Pair& pair : pairs) {
      // Either order: a folder inside the other, or the other inside it.
      EXPECT_EQ(arePathsNested(stringOf(pair.first), stringOf(pair.second)), pair.nested)
          << utf8(stringOf(pair.first)) << " | " << utf8(stringOf(pair.second));
      EXPECT_EQ(arePathsNested(stringOf(pair.second), stringOf(pair.first)), pair.nested)
          << utf8(stringOf(pair.second)) << " | " << utf8(stringOf(pair.first));
    }
  }

  testsupport::TempFolder temp;
};

TEST_F(NestedPathsTest, SpellingsThatWindowsResolvesToOnePlace) {
  const std::wstring folder = at(L"long name");
  const std::wstring upper = [&] {
    std::wstring text = folder;
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
  }();
  std::vector<Pair> pairs = {
      {folder, folder, true},
      {folder, folder + L"\\", true},
      {folder, folder + L"\\sub\\new", true},
      {folder, upper + L"\\SUB", true},
      {folder, temp.path() + L"/long name/sub/", true},
      {folder, temp.path() + L"\\\\long name\\\\sub", true},
      {folder, folder + L".\\in", true},
      {folder, folder + L"\\sub\\..\\in", true},
      {folder, folder + L"\\.\\in", true},
      {folder, L"\\\\?\\" + folder + L"\\in", true},
      // Names that do not exist resolve by their text alone.
      {at(L"new"), at(L"new.\\in"), true},
      {at(L"new"), at(L"new\\\\in\\"), true},
      // A common beginning is not a common folder.
      {folder, at(L"long name2"), false},
      {folder, at(L"long name2\\sub"), false},
      {folder + L"\\sub", at(L"long name\\su"), false},
      {folder + L"\\sub", at(L"long name\\sub2"), false},
  };
  wchar_t shortName[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
  const std::wstring shortPath(shortName, length < MAX_PATH ? length : 0);
  if (!shortPath.empty() && shortPath.find(L"long name") == std::wstring::npos) {
    pairs.push_back({folder, shortPath + L"\\in", true});
    pairs.push_back({folder + L"\\sub", shortPath, true});
  } else {
    std::fprintf(stderr, "no 8.3 name for 'long name': the short spelling is not tried\n");
  }
  expectNested(pairs);
}

// A path relative to the current folder names what Windows would act on.
TEST_F(NestedPathsTest, RelativePathsCountFromTheCurrentFolder) {
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(temp.path().c_str()));
  const bool inside = arePathsNested(String(L"long name\\sub"), stringOf(at(L"long name")));
  const bool apart = arePathsNested(String(L"long name2"), stringOf(at(L"long name")));
  const bool climbing =
      arePathsNested(String(L"long name2\\..\\long name"), stringOf(at(L"long name\\x")));
  SetCurrentDirectoryW(before);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(apart);
  EXPECT_TRUE(climbing);
}

// Where text cannot tell, the folders themselves are compared: under Wine the prefix's
// drive C: is also reached through drive Z: and a link ("dosdevices\c:") to the prefix's
// drive folder, a name that no resolution of the text brings back to C:.
TEST_F(NestedPathsTest, AFolderReachedThroughALinkIsTheFolder) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) GTEST_SKIP() << "not under Wine: no second name of the folder is known";
  char* name = unixName(at(L"long name").c_str());
  ASSERT_NE(name, nullptr);
  std::wstring other = L"Z:";
  for (const char* c = name; *c; ++c) other += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  HeapFree(GetProcessHeap(), 0, name);
  expectNested({{at(L"long name"), other + L"\\sub\\new", true},
                {at(L"long name\\sub"), other, true},
                {at(L"long name2"), other + L"\\sub", false}});
}

// "file" URIs by their paths, whatever the scheme's letter case; others by containment.
TEST_F(NestedPathsTest, URIsOfFilesAreComparedByTheirPaths) {
  String text;
  nativePathToURI(stringOf(at(L"long name") + L"\\"))->toString(text);
  const std::wstring folder = testsupport::wide(text);
  const auto nested = [](const std::wstring& first, const std::wstring& second) {
    return areURIsNested(CURI(stringOf(first)), CURI(stringOf(second)));
  };
  EXPECT_TRUE(nested(folder, L"FILE" + folder.substr(4) + L"sub/"));
  const std::wstring parent = folder.substr(0, folder.rfind(L"long%20name/"));
  EXPECT_TRUE(nested(folder, parent + L"/long%20name./in/"));
  EXPECT_FALSE(nested(folder, folder.substr(0, folder.size() - 1) + L"2/"));
  EXPECT_TRUE(nested(L"alt:///a/b/", L"alt:///a/b/c/"));
  EXPECT_FALSE(nested(L"alt:///a/b/", L"alt:///a/bc/"));
  EXPECT_FALSE(nested(L"alt:///a/b/", folder));
}

}  // namespace
}  // namespace ovra::win32
