#include "win32/filesystem/CFileTypesManager.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/collections/nextAs.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/win32/WindowsVersion.h"
#include "streams/uri/CURI.h"
#include "tests/support/LocalizerGuard.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/filetypes/IWin32FileType.h"
#include "win32/filesystem/IIconFactory.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;

using Names = std::vector<std::wstring>;

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A key of HKEY_CLASSES_ROOT with a default value, made for the test and deleted with
// everything below it. A key that is there already is left as it is.
class ClassesKey {
public:
  ClassesKey(const std::wstring& name, const std::wstring& value) : name(name) {
    HKEY key;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot make HKCR key";
      return;
    }
    made = disposition == REG_CREATED_NEW_KEY;
    if (made) {
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
  }
  ~ClassesKey() {
    if (!made) return;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, name.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, name.c_str());
  }
  ClassesKey(const ClassesKey&) = delete;
  ClassesKey& operator=(const ClassesKey&) = delete;

private:
  std::wstring name;
  bool made = false;
};

// Keys made in order and deleted in the reverse order.
class ClassesKeys {
public:
  void add(const std::wstring& name, const std::wstring& value) {
    keys.push_back(std::make_unique<ClassesKey>(name, value));
  }
  ~ClassesKeys() {
    while (!keys.empty()) keys.pop_back();
  }

private:
  std::vector<std::unique_ptr<ClassesKey>> keys;
};

// The extensions of this test, unique to the process: a and b are images (b with an
// icon of its own), c is text, d a document; none has a group of its own in Windows.
std::wstring testExtension(wchar_t letter) {
  return L".qbvn" + std::to_wstring(GetCurrentProcessId()) + letter;
}

const wchar_t* const kIconOfB = L"\"C:\\windows\\system32\\shell32.dll\",-4";

void registerTestTypes(ClassesKeys& keys) {
  for (wchar_t letter : {L'a', L'b', L'c', L'd'}) {
    const std::wstring extension = testExtension(letter);
    const std::wstring progId = extension.substr(1) + L"file";
    keys.add(extension, progId);
    keys.add(progId, L"QBVN Test File " + std::wstring(1, letter));
  }
  keys.add(testExtension(L'b').substr(1) + L"file\\DefaultIcon", kIconOfB);
}

// What AssocGetPerceivedType would answer for the test's extensions.
std::map<std::wstring, int> perceivedTypes;
int perceivedTypeCalls = 0;

HRESULT WINAPI fakePerceivedType(PCWSTR extension, PERCEIVED* type, PERCEIVEDFLAG* flags,
                                 PWSTR* typeText) {
  ++perceivedTypeCalls;
  EXPECT_EQ(typeText, nullptr);  // the text would be the manager's to free
  const auto found = perceivedTypes.find(lower(extension));
  if (found == perceivedTypes.end()) return E_FAIL;
  *type = static_cast<PERCEIVED>(found->second);
  *flags = PERCEIVEDFLAG_SOFTCODED;
  return S_OK;
}

class CCollector : public CObject, public virtual IFileTypeVisitor {
public:
  explicit CCollector(int stopAt = -1) : stopAt(stopAt) {}
  bool visitFileType(IFileType* type, void* context) override {
    EXPECT_EQ(context, this);
    types.emplace_back(type);
    return static_cast<int>(types.size()) != stopAt;
  }
  std::vector<P<IFileType>> types;
  int stopAt;
};

Names extensionsOf(const IFileType& type) {
  Names out;
  for (P<IEnum> e = type.getExtensions(); e->hasMore();) {
    out.push_back(testsupport::wide(String(nextAs<IString>(e))));
  }
  return out;
}

const IWin32FileType& win32(const P<IFileType>& type) {
  return *castChecked<IWin32FileType>(type.get());
}

// The extension keys of HKEY_CLASSES_ROOT as the registry lists them: the keys come
// sorted, the extensions first after "*".
Names registeredExtensions() {
  Names names;
  wchar_t name[512];
  for (DWORD index = 0;; ++index) {
    DWORD units = 512;
    if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &units, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    if (units <= 1) continue;
    if (name[0] != L'.') break;
    names.push_back(name);
  }
  return names;
}

SHFILEINFOW shellInfo(const std::wstring& name, DWORD attributes) {
  SHFILEINFOW info = {};
  SHGetFileInfoW(name.c_str(), attributes, &info, sizeof info,
                 SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
  return info;
}

class CFileTypesManagerTest : public testing::Test {
protected:
  void SetUp() override {
    registerTestTypes(keys);
    perceivedTypes = {{lower(testExtension(L'a')), PERCEIVED_TYPE_IMAGE},
                      {lower(testExtension(L'b')), PERCEIVED_TYPE_IMAGE},
                      {lower(testExtension(L'c')), PERCEIVED_TYPE_TEXT},
                      {lower(testExtension(L'd')), PERCEIVED_TYPE_DOCUMENT}};
    perceivedTypeCalls = 0;
  }
  ClassesKeys keys;
};

TEST_F(CFileTypesManagerTest, OneTypePerExtensionKey) {
  P<CFileTypesManager> manager = CFileTypesManager::createWithPerceivedTypeQuery(nullptr);
  P<CCollector> visitor = P<CCollector>::adopt(new CCollector());
  EXPECT_TRUE(manager->enumFileTypes(visitor.get(), visitor.get()));

  const Names expected = registeredExtensions();
  ASSERT_EQ(visitor->types.size(), expected.size());  // no groups without perceived types
  for (size_t i = 0; i < expected.size(); ++i) {
    const P<IFileType>& type = visitor->types[i];
    SCOPED_TRACE(testsupport::utf8(testsupport::stringOf(expected[i])));
    EXPECT_EQ(extensionsOf(*type), Names{expected[i]});
    EXPECT_FALSE(win32(type).isGroup());
    EXPECT_EQ(win32(type).getPerceivedType(), 0);
    const SHFILEINFOW info = shellInfo(expected[i], FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testsupport::wide(type->getDescription()), info.szTypeName);
    EXPECT_EQ(textOf(type->getIconURI()), L"winsysicon:" + std::to_wstring(info.iIcon));
  }
  const Names ours = {testExtension(L'a'), testExtension(L'b'), testExtension(L'c'),
                      testExtension(L'd')};
  for (const std::wstring& extension : ours) {
    EXPECT_NE(std::find(expected.begin(), expected.end(), extension), expected.end());
  }
}

TEST_F(CFileTypesManagerTest, GroupsFollowTheExtensionsByPerceivedType) {
  testsupport::LocalizerGuard localizer;
  getStringLocalizer()->set(String("ovra.CFileTypesManager.TextFiles"), String("Textdateien"));
  P<CFileTypesManager> manager =
      CFileTypesManager::createWithPerceivedTypeQuery(&fakePerceivedType);
  P<CCollector> visitor = P<CCollector>::adopt(new CCollector());
  EXPECT_TRUE(manager->enumFileTypes(visitor.get(), visitor.get()));

  const size_t extensions = registeredExtensions().size();
  ASSERT_EQ(visitor->types.size(), extensions + 2);  // no group for documents
  const P<IFileType>& images = visitor->types[extensions];
  const P<IFileType>& texts = visitor->types[extensions + 1];
  EXPECT_EQ(testsupport::wide(images->getDescription()), L"Image Files");
  EXPECT_TRUE(win32(images).isGroup());
  EXPECT_EQ(win32(images).getPerceivedType(), PERCEIVED_TYPE_IMAGE);
  EXPECT_EQ(extensionsOf(*images), (Names{testExtension(L'a'), testExtension(L'b')}));
  EXPECT_EQ(testsupport::wide(texts->getDescription()), L"Textdateien");
  EXPECT_EQ(extensionsOf(*texts), Names{testExtension(L'c')});

  // The group shows the icon of its first member that has one of its own.
  const int iconOfA = shellInfo(testExtension(L'a'), FILE_ATTRIBUTE_NORMAL).iIcon;
  const int iconOfB = shellInfo(testExtension(L'b'), FILE_ATTRIBUTE_NORMAL).iIcon;
  EXPECT_EQ(textOf(images->getIconURI()),
            L"winsysicon:" + std::to_wstring(iconOfA > 0 ? iconOfA : iconOfB));

  for (const P<IFileType>& type : visitor->types) {
    const Names names = extensionsOf(*type);
    if (names == Names{testExtension(L'd')}) {
      EXPECT_EQ(win32(type).getPerceivedType(), PERCEIVED_TYPE_DOCUMENT);
    }
  }
  EXPECT_EQ(CFileTypesManager::getGroupName(PERCEIVED_TYPE_VIDEO), String(L"Video Files"));
  for (int code : {0, 6, 8, -1, 100}) {
    EXPECT_TRUE(CFileTypesManager::getGroupName(code)->isNull()) << code;
  }
}

TEST_F(CFileTypesManagerTest, AStoppedEnumerationLoadsAgainNextTime) {
  P<CFileTypesManager> manager =
      CFileTypesManager::createWithPerceivedTypeQuery(&fakePerceivedType);
  P<CCollector> stopper = P<CCollector>::adopt(new CCollector(3));
  EXPECT_FALSE(manager->enumFileTypes(stopper.get(), stopper.get()));
  EXPECT_EQ(stopper->types.size(), 3u);
  EXPECT_EQ(perceivedTypeCalls, 3);

  P<CCollector> all = P<CCollector>::adopt(new CCollector());
  EXPECT_TRUE(manager->enumFileTypes(all.get(), all.get()));
  EXPECT_EQ(perceivedTypeCalls, 3 + static_cast<int>(registeredExtensions().size()));
  ASSERT_GT(all->types.size(), 3u);
  EXPECT_EQ(extensionsOf(*all->types[0]), extensionsOf(*stopper->types[0]));

  // Loaded: the same types again, without asking the system.
  const int calls = perceivedTypeCalls;
  P<CCollector> again = P<CCollector>::adopt(new CCollector());
  EXPECT_TRUE(manager->enumFileTypes(again.get(), again.get()));
  EXPECT_EQ(perceivedTypeCalls, calls);
  EXPECT_EQ(again->types, all->types);
  // Stopping a walk of the kept list leaves it loaded.
  P<CCollector> second = P<CCollector>::adopt(new CCollector(2));
  EXPECT_FALSE(manager->enumFileTypes(second.get(), second.get()));
  EXPECT_EQ(second->types.size(), 2u);
  EXPECT_TRUE(manager->enumFileTypes(nullptr, nullptr));
  EXPECT_EQ(perceivedTypeCalls, calls);
}

TEST_F(CFileTypesManagerTest, TypeOfAnExtensionFromTheAssociations) {
  P<CFileTypesManager> manager = CFileTypesManager::create();
  const std::wstring b = testExtension(L'b');
  std::wstring upper = b;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  const P<IFileType> type = manager->getFileTypeForExtension(testsupport::stringOf(upper));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(testsupport::wide(type->getDescription()), L"QBVN Test File b");
  EXPECT_EQ(extensionsOf(*type), Names{upper});  // as the first caller wrote it
  // The registry's icon location without its quotes, as the path of a file URI.
  EXPECT_EQ(textOf(type->getIconURI()), L"winresicon:/C:/windows/system32/shell32.dll,-4");
  EXPECT_EQ(getIconFactory()->loadIcon(*type->getIconURI())->getSize().width,
            GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(manager->getFileTypeForExtension(testsupport::stringOf(b)), type);

  // No icon of its own and none from the shell: the standard icon of a file.
  const P<IFileType> plain =
      manager->getFileTypeForExtension(testsupport::stringOf(testExtension(L'a')));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(textOf(plain->getIconURI()),
            L"winresicon:" + testsupport::wide(getIconFactory()->getStandardIconURI(1)->getPath()));
  EXPECT_EQ(win32(plain).getPerceivedType(), 0);
}

TEST_F(CFileTypesManagerTest, UnknownExtensionsAreAskedAgain) {
  P<CFileTypesManager> manager = CFileTypesManager::create();
  const std::wstring late = testExtension(L'z');
  EXPECT_EQ(manager->getFileTypeForExtension(testsupport::stringOf(late)), nullptr);
  EXPECT_EQ(manager->getFileTypeForExtension(String(L"")), nullptr);
  EXPECT_EQ(manager->getFileTypeForExtension(String(String::Null())), nullptr);
  ClassesKeys more;
  more.add(late, late.substr(1) + L"file");
  more.add(late.substr(1) + L"file", L"Registered Late");
  const P<IFileType> type = manager->getFileTypeForExtension(testsupport::stringOf(late));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(testsupport::wide(type->getDescription()), L"Registered Late");
}

TEST_F(CFileTypesManagerTest, ExecutablesGetTheStandardExecutableIcon) {
  // Whatever the registry says about the icon of ".exe" (here: the file's own, "%1").
  ClassesKeys exe;
  exe.add(L".exe", L"qbvntestexefile");
  exe.add(L"qbvntestexefile", L"Application");
  exe.add(L"qbvntestexefile\\DefaultIcon", L"%1");
  P<CFileTypesManager> manager = CFileTypesManager::create();
  const P<IFileType> type = manager->getFileTypeForExtension(String(L".EXE"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(textOf(type->getIconURI()),
            L"winresicon:" + testsupport::wide(getIconFactory()->getStandardIconURI(2)->getPath()));
}

TEST_F(CFileTypesManagerTest, TypeOfAFile) {
  testsupport::TempFolder folder;
  P<CFileTypesManager> manager = CFileTypesManager::create();
  auto fileURI = [&folder](const std::wstring& name) {
    return nativePathToURIViaSystem(testsupport::stringOf(folder.path() + L"\\" + name));
  };

  // Ordinary files are typed by their extension.
  const std::wstring b = testExtension(L'b');
  const P<IFileType> byExtension = manager->getFileTypeOfFile(*fileURI(L"x" + b));
  ASSERT_NE(byExtension, nullptr);
  EXPECT_EQ(manager->getFileTypeForExtension(testsupport::stringOf(lower(b))), byExtension);

  // Shortcuts, executables and folders are each asked of the shell, per path.
  const P<IFileType> link = manager->getFileTypeOfFile(*fileURI(L"Start.LNK"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(extensionsOf(*link), Names{L".lnk"});
  const SHFILEINFOW linkInfo = shellInfo(folder.path() + L"\\Start.LNK", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(testsupport::wide(link->getDescription()), linkInfo.szTypeName);
  EXPECT_EQ(textOf(link->getIconURI()), L"winsysicon:" + std::to_wstring(linkInfo.iIcon));
  EXPECT_EQ(manager->getFileTypeOfFile(*fileURI(L"start.lnk")), link);  // paths ignore case
  EXPECT_NE(manager->getFileTypeOfFile(*fileURI(L"other.lnk")), link);
  EXPECT_NE(manager->getFileTypeOfFile(*fileURI(L"tool.exe")), nullptr);

  const P<IFileType> folderType = manager->getFileTypeOfFile(*fileURI(L"sub.d" + b + L"\\"));
  ASSERT_NE(folderType, nullptr);
  const SHFILEINFOW folderInfo =
      shellInfo(folder.path() + L"\\sub.d" + b + L"\\", FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(testsupport::wide(folderType->getDescription()), folderInfo.szTypeName);
  EXPECT_EQ(textOf(folderType->getIconURI()), L"winsysicon:" + std::to_wstring(folderInfo.iIcon));
  EXPECT_NE(folderType, byExtension);
}

TEST(FileTypesManagerServiceTest, TheGlobalManagerIsTheWindowsManager) {
  EXPECT_NE(dynamic_cast<CFileTypesManager*>(getFileTypesManager().get()), nullptr);
}

}  // namespace
}  // namespace ovra::win32
