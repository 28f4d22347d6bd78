#include "win32/filesystem/shell/CShellFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CError.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "text/NumberText.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), ::towlower);
  return text;
}

// Every item the folder lists, by its name in the folder.
std::map<std::wstring, P<CItemIDList>> itemsOf(CShellFolder& folder, SHCONTF flags) {
  std::map<std::wstring, P<CItemIDList>> items;
  IEnumIDList* enumerator = folder.enumObjects(nullptr, flags);
  if (!enumerator) return items;
  LPITEMIDLIST item = nullptr;
  while (enumerator->Next(1, &item, nullptr) == S_OK) {
    P<CItemIDList> list = P<CItemIDList>::adopt(new CItemIDList(item, false));
    items[wide(folder.getDisplayNameOf(*list, SHGDN_INFOLDER))] = list;
  }
  enumerator->Release();
  return items;
}

// The display name that SHGetFileInfoW gives for an absolute list.
std::wstring shellDisplayName(const CItemIDList& list) {
  SHFILEINFOW info = {};
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.getList()), 0, &info, sizeof info,
                 SHGFI_PIDL | SHGFI_DISPLAYNAME);
  return info.szDisplayName;
}

class CShellFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const std::wstring& name : {std::wstring(L"a b #%.txt"), std::wstring(L"\u00fcni.txt"),
                                     std::wstring(L"hidden.txt"), std::wstring(L"odd.zzqq")}) {
      HANDLE file = CreateFileW((folder.path() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    ASSERT_TRUE(
        SetFileAttributesW((folder.path() + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\sub dir").c_str(), nullptr));
    shellFolder = P<CShellFolder>::adopt(
        new CShellFolder(*pathToIdList(String::copyOf(folder.path().c_str()))));
  }

  testsupport::TempFolder folder;
  P<CShellFolder> shellFolder;
};

TEST_F(CShellFolderTest, TheNullAndTheEmptyListAreTheDesktop) {
  P<CItemIDList> computer = specialFolderIdList(CSIDL_DRIVES);
  ASSERT_NE(computer, nullptr);
  const USHORT terminator = 0;
  CItemIDList empty;
  empty.assign(reinterpret_cast<LPCITEMIDLIST>(&terminator));
  ASSERT_TRUE(empty.isEmpty());
  for (const CItemIDList* list :
       {static_cast<const CItemIDList*>(nullptr), static_cast<const CItemIDList*>(&empty)}) {
    CShellFolder desktop(list ? *list : CItemIDList());
    EXPECT_EQ(desktop.getIdList().getList() == nullptr, list == nullptr);
    const auto items =
        itemsOf(desktop, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    EXPECT_EQ(items.count(shellDisplayName(*computer)), 1u) << "the computer folder is listed";
  }
}

TEST_F(CShellFolderTest, AFolderListsItsItemsWithTheirNamesAndAttributes) {
  const SHCONTF all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
  auto items = itemsOf(*shellFolder, all);
  ASSERT_EQ(items.size(), 5u);
  const std::wstring names[] = {L"a b #%.txt", L"\u00fcni.txt", L"hidden.txt", L"odd.zzqq",
                                L"sub dir"};
  for (const std::wstring& name : names) {
    ASSERT_EQ(items.count(name), 1u) << name;
    const CItemIDList& item = *items[name];
    EXPECT_EQ(lower(wide(shellFolder->getDisplayNameOf(item, SHGDN_FORPARSING))),
              lower(folder.path() + L"\\" + name));
    const SFGAOF attributes =
        shellFolder->getAttributesOf(item, SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_HIDDEN);
    EXPECT_TRUE(attributes & SFGAO_FILESYSTEM) << name;
    EXPECT_EQ((attributes & SFGAO_FOLDER) != 0, name == L"sub dir") << name;
    EXPECT_EQ((attributes & SFGAO_HIDDEN) != 0, name == L"hidden.txt") << name;
  }
  EXPECT_EQ(itemsOf(*shellFolder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS).count(L"hidden.txt"), 0u);
  EXPECT_EQ(itemsOf(*shellFolder, SHCONTF_FOLDERS).size(), 1u);
}

TEST_F(CShellFolderTest, TypeNamesAreTheShells) {
  P<CItemIDList> text = shellFolder->parseDisplayName(nullptr, String(L"a b #%.txt"));
  P<CItemIDList> odd = shellFolder->parseDisplayName(nullptr, String(L"odd.zzqq"));
  for (const auto& [item, name] :
       {std::make_pair(text, L"a b #%.txt"), std::make_pair(odd, L"odd.zzqq")}) {
    SHFILEINFOW info = {};
    ASSERT_NE(SHGetFileInfoW((folder.path() + L"\\" + name).c_str(), 0, &info, sizeof info,
                             SHGFI_TYPENAME),
              0u);
    const String type = shellFolder->getTypeName(*item);
    EXPECT_FALSE(type->isNull()) << "an unregistered type has the shell's generic description";
    EXPECT_EQ(wide(type), info.szTypeName);
  }
}

TEST_F(CShellFolderTest, ANameOrPathParsesIntoAnItem) {
  P<CItemIDList> relative = shellFolder->parseDisplayName(nullptr, String(L"\u00fcni.txt"));
  EXPECT_EQ(wide(shellFolder->getDisplayNameOf(*relative, SHGDN_INFOLDER)), L"\u00fcni.txt");

  // The desktop parses whole paths, also in the long form that the shell refuses.
  CShellFolder desktop{CItemIDList()};
  const std::wstring path = folder.path() + L"\\sub dir";
  for (const std::wstring& text : {path, L"\\\\?\\" + path}) {
    P<CItemIDList> absolute = desktop.parseDisplayName(nullptr, testsupport::stringOf(text));
    ASSERT_NE(absolute, nullptr);
    wchar_t found[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(absolute->getList(), found));
    EXPECT_EQ(lower(found), lower(path)) << text;
  }
}

TEST_F(CShellFolderTest, AFailedParseQuotesTheTextAndTheResult) {
  CShellFolder desktop{CItemIDList()};
  const std::wstring missing = folder.path() + L"\\missing\\x y.txt";
  for (const std::wstring& text : {missing, L"\\\\?\\" + missing}) {
    IShellFolder* shell = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&shell), S_OK);
    LPITEMIDLIST list = nullptr;
    std::wstring plain = missing;
    const HRESULT expected =
        shell->ParseDisplayName(nullptr, nullptr, plain.data(), nullptr, &list, nullptr);
    shell->Release();
    ASSERT_LT(expected, 0);
    try {
      desktop.parseDisplayName(nullptr, testsupport::stringOf(text));
      ADD_FAILURE() << "parsed " << text;
    } catch (const CError& e) {
      EXPECT_EQ(wide(e.getDescription()), L"Error obtaining ITEMIDLIST from path or name:" + text +
                                              L" result:" +
                                              wide(intToString(static_cast<int>(expected))));
      EXPECT_EQ(wide(e.getTitle()), L"Error");
    }
  }
}

TEST_F(CShellFolderTest, AFileIsNoFolderToBindTo) {
  P<CItemIDList> file = pathToIdList(String::copyOf((folder.path() + L"\\a b #%.txt").c_str()));
  try {
    CShellFolder notAFolder(*file);
    ADD_FAILURE() << "bound to a file";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), L"Error binding to shell folder.");
  }
}

// The shell gives a system image index for an item's list, so that is what the URI
// names; the open state asks with SHGFI_OPENICON.
TEST_F(CShellFolderTest, IconsAreSystemImageEntries) {
  P<CItemIDList> item = shellFolder->parseDisplayName(nullptr, String(L"sub dir"));
  CItemIDList absolute(shellFolder->getIdList());
  absolute.append(*item);
  for (bool open : {false, true}) {
    SHFILEINFOW info = {};
    ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute.getList()), 0, &info, sizeof info,
                             SHGFI_LINKOVERLAY | SHGFI_SYSICONINDEX | SHGFI_ADDOVERLAYS |
                                 SHGFI_PIDL | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0)),
              0u);
    const std::wstring expected = L"winsysicon:" + std::to_wstring(info.iIcon);
    P<IURI> icon = shellFolder->getIconURI(*item, open);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(textOf(*icon), expected);
    EXPECT_EQ(textOf(*CShellFolder::getIconURIOfIdList(absolute, open)), expected);
  }
}

// The folder's own icon interfaces: an index where it offers IShellIcon (Wine's
// folders do not), and the icon's file and index through IExtractIconW.
TEST_F(CShellFolderTest, TheFolderNamesIconsOfItsItems) {
  P<CItemIDList> item = shellFolder->parseDisplayName(nullptr, String(L"a b #%.txt"));
  IShellFolder* shell = nullptr;
  SHGetDesktopFolder(&shell);
  IShellFolder* folderInterface = nullptr;
  shell->BindToObject(shellFolder->getIdList().getList(), nullptr, IID_IShellFolder,
                      reinterpret_cast<void**>(&folderInterface));
  shell->Release();
  ASSERT_NE(folderInterface, nullptr);
  IShellIcon* icons = nullptr;
  const bool hasShellIcon =
      SUCCEEDED(folderInterface->QueryInterface(IID_IShellIcon, reinterpret_cast<void**>(&icons)));
  if (icons) icons->Release();
  folderInterface->Release();
  if (!hasShellIcon) {
    EXPECT_EQ(shellFolder->getIconIndex(*item, false), -1);
  }

  String file;
  int index = -2;
  ASSERT_TRUE(shellFolder->getIconLocation(*item, false, file, index));
  EXPECT_FALSE(file->isEmpty());
  EXPECT_NE(index, -2) << wide(file);
}

}  // namespace
}  // namespace ovra::win32
