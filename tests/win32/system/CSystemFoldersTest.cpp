#include "win32/system/CSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/errors/CFileNotFoundError.h"
#include "core/object/P.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/RegistryKey.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

// Gives URIs a form that EXPECT_EQ can compare and print. A null becomes "(null)", so a missing
// result shows up as a mismatch instead of a crash. Two nulls would compare equal, which is why
// many tests first assert that the URI exists.
std::wstring text(const P<IURI>& uri) {
  if (!uri) return L"(null)";
  String out;
  return wide(uri->toString(out));
}

// The added backslash is what marks the path as a folder, so callers pass the path without one:
// C:\Data is converted as C:\Data\.
P<IURI> folderURI(const std::wstring& path) {
  return getPathes()->nativePathToURI(String(path.c_str()) + L"\\");
}

class CSystemFoldersTest : public ::testing::Test {
protected:
  P<CSystem> system = CSystem::create();
};

// Three kinds of replacement are covered: a text is put in for each forbidden character, an empty
// text drops it, and null escapes it as a percent sign with two hex digits, so "/" becomes %2F and
// ":" becomes %3A. Paths keep "/" but not the backslash. With the drive colon kept, C:/x:y becomes
// C:/x_y, because only the colon after the drive letter survives, also behind a leading slash.
TEST_F(CSystemFoldersTest, FileNamesAndPathsLoseWhatWindowsRefuses) {
  // The null string must stay distinct from the empty one: null asks for escapes, empty asks for
  // removal.
  const String none{String::Null()};
  const struct {
    const wchar_t* text;
    const wchar_t* replacement;  // null: the null string
    const wchar_t* name;
    const wchar_t* path;           // keepDriveColon false
    const wchar_t* pathWithDrive;  // keepDriveColon true
  } cases[] = {
      {L"a/b:c", L"_", L"a_b_c", L"a/b_c", L"a/b_c"},
      {L"a/b:c", nullptr, L"a%2Fb%3Ac", L"a/b%3Ac", L"a/b%3Ac"},
      {L"C:/x:y", L"_", L"C__x_y", L"C_/x_y", L"C:/x_y"},
      {L"/C:/x", L"_", L"_C__x", L"/C_/x", L"/C:/x"},
      {L"<>\"\\|?*\t\n\r", L"", L"", L"", L""},
      {L"a\\b", L"--", L"a--b", L"a--b", L"a--b"},
      {L"\u00E9t\u00E9?", nullptr, L"\u00E9t\u00E9%3F", L"\u00E9t\u00E9%3F", L"\u00E9t\u00E9%3F"},
      {L"\u20AC|", nullptr, L"\u20AC%7C", L"\u20AC%7C", L"\u20AC%7C"},
      {L"", L"_", L"", L"", L""},
      {L"plain name.txt", L"_", L"plain name.txt", L"plain name.txt", L"plain name.txt"},
  };
  for (const auto& c : cases) {
    const String replacement = c.replacement ? String(c.replacement) : none;
    const String input(c.text);
    EXPECT_EQ(wide(system->makeValidFileName(input, replacement)), c.name) << c.text;
    EXPECT_EQ(wide(system->makeValidPath(input, replacement, false)), c.path) << c.text;
    EXPECT_EQ(wide(system->makeValidPath(input, replacement, true)), c.pathWithDrive) << c.text;
  }
  // A name of one forbidden character made with a null replacement is its escape, and
  // an escape is never an empty result.
  EXPECT_FALSE(system->makeValidFileName(String(L":"), none)->isNull());
  // Dropping the only character leaves an empty string, which must still not be the null string.
  EXPECT_FALSE(system->makeValidFileName(String(L":"), String(L""))->isNull());
}

TEST_F(CSystemFoldersTest, UniqueFoldersArePrefixEightHexDigitsAndSuffix) {
  testsupport::TempFolder temp;
  const P<IURI> parent = folderURI(temp.path());
  // regex_match has to cover the whole name, so a ninth digit or a lower-case one fails.
  const std::wregex pattern(L"tmp[0-9A-F]{8}\\.dir");
  std::vector<std::wstring> names;
  for (int i = 0; i < 3; ++i) {
    P<IURI> folder = system->createUniqueFolder(*parent, String(L"tmp"), String(L".dir"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isFolder()) << text(folder);
    const std::wstring name = wide(folder->getName());
    EXPECT_TRUE(std::regex_match(name, pattern)) << name;
    // The parent's text already ends in a slash, so the name follows directly and only the closing
    // slash is added.
    EXPECT_EQ(text(folder), text(parent) + name + L"/");
    const DWORD attributes = GetFileAttributesW((temp.path() + L"\\" + name).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test below would pass for a
    // missing folder too. This check has to accompany it.
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Compares with each earlier name, so three rounds cover all three pairs.
    for (const std::wstring& other : names) EXPECT_NE(name, other);
    names.push_back(name);
  }
  const P<IURI> temporary = system->createTempFolder(String(L"qbvn"), String(L""));
  ASSERT_TRUE(temporary);
  EXPECT_EQ(text(temporary->getParent()), text(system->getTempFolder()));
  // This folder lies outside `temp`, so the test removes it itself. RemoveDirectoryW succeeds only
  // for an existing, empty directory, which also proves that the URI led to a real one.
  EXPECT_TRUE(RemoveDirectoryW(wide(system->uriToNativePath(*temporary, false)).c_str()));
}

TEST_F(CSystemFoldersTest, UniqueFilesAreNewAndEmpty) {
  testsupport::TempFolder temp;
  // The folder is made when it is missing.
  const P<IURI> folder = folderURI(temp.path() + L"\\new\\deeper");
  const std::wregex pattern(L"tmp[0-9A-F]{8}\\.dat");
  // Neither "new" nor "deeper" exists yet, so two levels have to be made. createUniqueFolder
  // differs: it throws when its parent is missing.
  P<IURI> file = system->createUniqueFile(*folder, String(L"tmp"), String(L".dat"));
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->isFolder());
  EXPECT_TRUE(std::regex_match(wide(file->getName()), pattern)) << text(file);
  EXPECT_EQ(text(file->getParent()), text(folder));
  const std::wstring path = wide(system->uriToNativePath(*file, false));
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An assertion rather than an expectation, because `data` is uninitialised and stays meaningless
  // if the call fails.
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(CSystemFoldersTest, TemporaryFilesAreDeletedTogether) {
  P<IURI> first = system->createTempFile(String(L"qbvn"), String(L".tmp"));
  P<IURI> second = system->createTempFile(String(L"qbvn"), String(L".tmp"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(text(first), text(second));
  EXPECT_EQ(text(first->getParent()), text(system->getTempFolder()));
  const std::wstring firstPath = wide(system->uriToNativePath(*first, false));
  const std::wstring secondPath = wide(system->uriToNativePath(*second, false));
  // A file that went meanwhile is passed over.
  ASSERT_TRUE(DeleteFileW(firstPath.c_str()));
  system->deleteTempFiles();
  // The second file is gone although the first could no longer be deleted, so one missing file
  // does not end the sweep.
  EXPECT_EQ(GetFileAttributesW(secondPath.c_str()), INVALID_FILE_ATTRIBUTES);
  // The list is empty now: a file of that name made again stays.
  HANDLE again = CreateFileW(secondPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  // CREATE_NEW refuses an existing file, so a valid handle confirms once more that the sweep
  // removed it.
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  // Must come before the next sweep: the handle was opened without sharing, and while it is open
  // the file could not be deleted, which would make the check below pass for the wrong reason.
  CloseHandle(again);
  system->deleteTempFiles();
  EXPECT_NE(GetFileAttributesW(secondPath.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(secondPath.c_str());
}

TEST_F(CSystemFoldersTest, AUniqueFolderInAMissingFolderFailsAfterEveryAttempt) {
  testsupport::TempFolder temp;
  const P<IURI> missing = folderURI(temp.path() + L"\\missing");
  EXPECT_THROW(system->createUniqueFolder(*missing, String(L"a"), String(L"")), CFileNotFoundError);
  // The failed call must not have made the parent as a side effect.
  EXPECT_EQ(GetFileAttributesW((temp.path() + L"\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CSystemFoldersTest, TheWindowsAndTheCurrentFolder) {
  wchar_t windows[MAX_PATH + 1];
  ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  EXPECT_EQ(text(system->getWindowsFolder()), text(folderURI(windows)));

  testsupport::TempFolder temp;
  wchar_t before[MAX_PATH + 1];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(temp.path().c_str()));
  const std::wstring current = text(system->getCurrentDirectory());
  // The current directory belongs to the whole process, so it is put back before anything is
  // checked. This also has to happen before `temp` goes, since Windows does not remove a directory
  // that is a process's current one.
  SetCurrentDirectoryW(before);
  EXPECT_EQ(current, text(folderURI(temp.path())));
}

TEST_F(CSystemFoldersTest, SpecialFoldersAndTheirFallbacks) {
  const P<IURI> documents = system->getSpecialFolder(ISystem::kDocumentsFolder);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isFolder()) << text(documents);
  EXPECT_EQ(text(system->getSpecialFolder(ISystem::kPersonalFolder)), text(documents));
  // An unknown kind is the documents folder.
  EXPECT_EQ(text(system->getSpecialFolder(99)), text(documents));
  EXPECT_EQ(text(system->getSpecialFolder(-1)), text(documents));
  // The computer has no file-system path.
  const P<IURI> computer = system->getSpecialFolder(ISystem::kComputerFolder);
  ASSERT_TRUE(computer);
  EXPECT_TRUE(computer->isScheme(String(L"shellid"))) << text(computer);
  EXPECT_TRUE(computer->isFolder()) << text(computer);
  // These kinds do have a path, so they come back as file URIs and not as the shellid form that
  // the computer needs.
  for (int32_t kind : {1, 5, 9}) {
    const P<IURI> folder = system->getSpecialFolder(kind);
    ASSERT_TRUE(folder) << kind;
    EXPECT_TRUE(folder->isScheme(String(L"file")) && folder->isFolder()) << text(folder);
  }

  // The id-list variant answers in shellid form even for a folder that has a path.
  const P<IURI> documentsList = system->getSpecialFolderIdList(ISystem::kDocumentsFolder);
  ASSERT_TRUE(documentsList);
  EXPECT_TRUE(documentsList->isScheme(String(L"shellid"))) << text(documentsList);
  EXPECT_TRUE(documentsList->isFolder());
  // Kinds 10 and 11 and unknown ones go straight to the documents folder's list.
  for (int32_t kind : {10, 11, 12, -5}) {
    EXPECT_EQ(text(system->getSpecialFolderIdList(kind)), text(documentsList)) << kind;
  }
  const P<IURI> profileList = system->getSpecialFolderIdList(ISystem::kProfileFolder);
  ASSERT_TRUE(profileList);
  EXPECT_TRUE(profileList->isScheme(String(L"shellid")));
  // Without this, sending every kind to the documents folder would satisfy the checks above.
  EXPECT_NE(text(profileList), text(documentsList));
}

TEST_F(CSystemFoldersTest, TheUsersFoldersAreFileFolders) {
  for (const P<IURI>& folder : {system->getLocalAppDataFolder(), system->getDesktopFolder(),
                                system->getSpecialFolderURI(CSIDL_APPDATA)}) {
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isScheme(String(L"file")) && folder->isFolder()) << text(folder);
    const DWORD attributes =
        GetFileAttributesW(wide(system->uriToNativePath(*folder, false)).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << text(folder);
  }
  // A CSIDL without a folder gives null here, whereas getSpecialFolder turns an unknown kind into
  // the documents folder.
  EXPECT_FALSE(system->getSpecialFolderURI(0x7F));
}

// A system object whose shell knows only the folders the test lets it know, on drives
// and a platform of the test's.
class CStandInFolderSystem : public CSystem {
public:
  using CSystem::bindShellFunctions;
  using CSystem::ShellFunctions;
  // Answers from a plain field, so a test can change the platform of a system that already exists.
  bool isNT() override { return windowsNT; }
  bool windowsNT = true;
};

// What the stand-ins answer and were asked.
struct FolderCalls {
  std::set<int> unknownFolders;  // CSIDLs the shell does not know
  DWORD drives = 0;              // GetLogicalDrives' bits
  // By drive letter. A letter that is not listed is reported as DRIVE_NO_ROOT_DIR.
  std::map<char, UINT> driveTypes;
  std::vector<std::string> drivesAsked;
} calls;

HRESULT WINAPI standInFolderLocation(HWND owner, int csidl, PIDLIST_ABSOLUTE* list) {
  if (calls.unknownFolders.count(csidl)) {
    *list = nullptr;
    return E_FAIL;
  }
  return SHGetSpecialFolderLocation(owner, csidl, list);
}

DWORD WINAPI standInLogicalDrives() {
  return calls.drives;
}

UINT WINAPI standInDriveType(LPCSTR root) {
  // Recorded before the lookup, so drives that are not listed are counted as asked too.
  calls.drivesAsked.push_back(root);
  const auto type = calls.driveTypes.find(root[0]);
  return type == calls.driveTypes.end() ? DRIVE_NO_ROOT_DIR : type->second;
}

constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The user's "Shell Folders" values as the test sets them: HKEY_CURRENT_USER stands for
// a key of the test's for the life of the object, so that the system reads them through
// its own registry route and the user's own values stay untouched.
class ShellFoldersValues {
public:
  // The key has to be opened before the redirection, while HKEY_CURRENT_USER still leads to the
  // real user's hive under which it lies.
  ShellFoldersValues() {
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.subKey().c_str(), 0, KEY_ALL_ACCESS, &root),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
  }
  ~ShellFoldersValues() {
    // A null key restores the normal mapping. That comes before `root` is closed, and the member
    // `key` is destroyed only after this body, when HKEY_CURRENT_USER is the real one again.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(root);
  }
  // A copy would close `root` a second time and end the redirection while the other object still
  // relies on it.
  ShellFoldersValues(const ShellFoldersValues&) = delete;
  ShellFoldersValues& operator=(const ShellFoldersValues&) = delete;

  void set(const wchar_t* name, const std::wstring& path) {
    // The size is in bytes and includes the terminator: a path of 10 characters is stored as 22
    // bytes.
    EXPECT_EQ(RegSetKeyValueW(root, kShellFolders, name, REG_SZ, path.c_str(),
                              static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void remove(const wchar_t* name) { RegDeleteKeyValueW(root, kShellFolders, name); }

private:
  testsupport::RegistryKey key;  // outlives the redirection
  HKEY root = nullptr;
};

P<CStandInFolderSystem> standInSystem(const FolderCalls& behaviour) {
  calls = behaviour;
  P<CStandInFolderSystem> system = P<CStandInFolderSystem>::adopt(new CStandInFolderSystem());
  CStandInFolderSystem::ShellFunctions functions;
  functions.getSpecialFolderLocation = &standInFolderLocation;
  functions.getLogicalDrives = &standInLogicalDrives;
  functions.getDriveType = &standInDriveType;
  system->bindShellFunctions(functions);
  return system;
}

// Where the shell knows no folder, the user's "Shell Folders" values stand in: "Personal"
// for the special folders, "Local AppData" and then "AppData" for the local application
// data, "Desktop" for the desktop. Before Windows NT the first fixed drive is the last
// resort of the first two.
TEST_F(CSystemFoldersTest, TheRegistryStandsInForTheShell) {
  FolderCalls unknown;
  unknown.unknownFolders = {CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_LOCAL_APPDATA,
                            CSIDL_DESKTOPDIRECTORY};
  P<CStandInFolderSystem> standIn = standInSystem(unknown);
  ShellFoldersValues values;
  values.set(L"Personal", L"C:\\From Registry\\Documents");
  // The closing backslash is deliberate: the result must equal the folder made from the path
  // without it, so none may be doubled.
  values.set(L"Local AppData", L"C:\\From Registry\\Local\\");
  values.set(L"AppData", L"C:\\From Registry\\Roaming");
  values.set(L"Desktop", L"\\\\server\\home\\Desktop");

  const std::wstring documents = text(folderURI(L"C:\\From Registry\\Documents"));
  // The documents under both kinds, the music, an unknown kind.
  for (int32_t kind : {0, 4, 1, 99}) {
    EXPECT_EQ(text(standIn->getSpecialFolder(kind)), documents) << kind;
  }
  EXPECT_EQ(text(standIn->getLocalAppDataFolder()), text(folderURI(L"C:\\From Registry\\Local")));
  EXPECT_EQ(text(standIn->getDesktopFolder()), text(folderURI(L"\\\\server\\home\\Desktop")));

  values.remove(L"Local AppData");
  EXPECT_EQ(text(standIn->getLocalAppDataFolder()), text(folderURI(L"C:\\From Registry\\Roaming")));

  // Folders that the shell knows come from the shell, whatever the registry says.
  FolderCalls known;
  // From here `standIn` would also see a shell that knows every folder. The registry values are
  // still in place, so consulting them first would show in the results.
  P<CStandInFolderSystem> knowing = standInSystem(known);
  for (const P<IURI>& folder : {knowing->getSpecialFolder(ISystem::kDocumentsFolder),
                                knowing->getLocalAppDataFolder(), knowing->getDesktopFolder()}) {
    ASSERT_TRUE(folder);
    // The URI text holds a space as %20, so the unescaped name would never be found and the check
    // would prove nothing.
    EXPECT_EQ(text(folder).find(L"From%20Registry"), std::wstring::npos) << text(folder);
  }
  EXPECT_EQ(text(knowing->getLocalAppDataFolder()),
            text(knowing->getSpecialFolderURI(CSIDL_LOCAL_APPDATA)));
}

TEST_F(CSystemFoldersTest, WithoutTheRegistryOnlyOldWindowsTakesTheFirstFixedDrive) {
  FolderCalls unknown;
  unknown.unknownFolders = {CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_LOCAL_APPDATA,
                            CSIDL_DESKTOPDIRECTORY};
  // A and B are never asked; C is a CD drive, D a share, E the first fixed drive.
  unknown.drives = 0x3F;
  unknown.driveTypes = {{'A', DRIVE_FIXED},  {'B', DRIVE_FIXED}, {'C', DRIVE_CDROM},
                        {'D', DRIVE_REMOTE}, {'E', DRIVE_FIXED}, {'F', DRIVE_FIXED}};
  P<CStandInFolderSystem> standIn = standInSystem(unknown);
  // No value is set, but the redirection is still needed: it hides the user's own "Shell Folders"
  // values.
  ShellFoldersValues values;

  EXPECT_FALSE(standIn->getSpecialFolder(ISystem::kDocumentsFolder));
  EXPECT_FALSE(standIn->getSpecialFolder(1));
  EXPECT_FALSE(standIn->getLocalAppDataFolder());
  EXPECT_FALSE(standIn->getDesktopFolder());
  EXPECT_TRUE(calls.drivesAsked.empty()) << "Windows NT asks no drive";

  standIn->windowsNT = false;
  const std::wstring drive = text(getPathes()->nativePathToURI(String(L"E:\\")));
  EXPECT_EQ(text(standIn->getSpecialFolder(1)), drive);
  // The search starts at C, passes over the CD drive and the share, and stops at E, so F is never
  // asked.
  EXPECT_EQ(calls.drivesAsked, (std::vector<std::string>{"C:\\", "D:\\", "E:\\"}));
  EXPECT_EQ(text(standIn->getLocalAppDataFolder()), drive);
  // The desktop has no drive as a last resort, even before Windows NT.
  EXPECT_FALSE(standIn->getDesktopFolder());

  // No fixed drive at all, and drive letters beyond Z in the mask: nothing.
  calls.drives = 0xFFFFFFFFu;
  calls.driveTypes = {{'A', DRIVE_FIXED}, {'C', DRIVE_REMOVABLE}};
  // Both successful lookups above left their entries, which would spoil the count.
  calls.drivesAsked.clear();
  EXPECT_FALSE(standIn->getSpecialFolder(ISystem::kDocumentsFolder));
  // All 32 bits are set and A and B are skipped, which leaves bits 2 to 31, that is 30 questions.
  // A is listed as fixed, so a search that began there would have found a drive.
  EXPECT_EQ(calls.drivesAsked.size(), 30u);
  EXPECT_EQ(calls.drivesAsked.front(), "C:\\");
}

}  // namespace
}  // namespace ovra::win32
