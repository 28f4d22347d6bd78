/*
 * Finds the user's and Windows' standard folders as URIs, and creates temporary and uniquely named
 * files and folders. Lookups of user folders ask the shell first; most then fall back to the
 * registry's Shell Folders key, and some to the first fixed drive. Native paths get a final
 * separator before they become URIs, so that names resolve inside the folder. The unique-name
 * methods all end in createUniqueEntry, which claims a name by creating it, and files from
 * createTempFile are also remembered in tempFiles until deleteTempFiles runs. The name-cleaning
 * methods share replaceForbidden.
 */
#include "win32/system/CSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <vector>

#include "core/errors/CException.h"
#include "core/errors/localize.h"
#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"
#include "streams/stores/IValueStore.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CRegistryValueStore.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/system/SystemPaths.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {

namespace {

// Doubled before the first call, so the first request is for 200 units.
constexpr DWORD kFirstTempPathSize = 100;

// The size first offered by askForPath, whose buffer has one unit more.
constexpr DWORD kFirstFolderPathUnits = 520;
// SHGetPathFromIDListW is told no buffer size, so this must stay at least MAX_PATH (260).
constexpr size_t kSpecialFolderPathUnits = 1040;
constexpr int kUniqueNameAttempts = 10000;
constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// What Windows refuses in a file name; a path keeps its "/" separators.
constexpr const wchar_t* kForbiddenInNames = L"<>:\"/\\|?*\t\n\r";
// The backslash stays forbidden here, so a path must come with "/" separators or its backslashes
// are replaced too.
constexpr const wchar_t* kForbiddenInPaths = L"<>:\"\\|?*\t\n\r";

// The text of a Windows call that fills a buffer of a given size and answers the
// length written, or the size it needs when the buffer is too small, or 0 on failure,
// which raises the Win32 error.
template <typename Ask>
String askForPath(Ask ask) {
  // The callable gets the size and the buffer in that order, whatever order the wrapped call uses.
  // It may run several times, so it must be repeatable.
  std::vector<wchar_t> buffer(kFirstFolderPathUnits + 1, L'\0');
  DWORD length = ask(kFirstFolderPathUnits, buffer.data());
  // A length that reaches the size offered counts as "too small". If 600 is needed, the first call
  // with 520 answers 600, the buffer grows to 602, and the second call with 601 writes 599 units,
  // which ends the loop. It is a loop because the answer can grow between two calls.
  while (length >= buffer.size() - 1) {
    buffer.assign(length + 2, L'\0');
    length = ask(static_cast<DWORD>(buffer.size() - 1), buffer.data());
  }
  // A failure answers 0, which also ends the loop above, so one check serves the first call and
  // the repeated ones.
  if (length == 0) throwError(GetLastError(), String(String::Null()), nullptr);
  return String::copyOf(buffer.data(), static_cast<int>(length));
}

// The CSIDL of a special-folder kind, -1 for an unknown kind.
int specialFolderCSIDL(int32_t kind) {
  // The position in this table is the kind: 0 gives CSIDL_PERSONAL, 9 CSIDL_PROFILE and 11
  // CSIDL_DRIVES, while 12 is out of range and gives -1. Inserting or reordering entries changes
  // what callers get for a kind.
  static const int csidls[] = {CSIDL_PERSONAL,        CSIDL_MYMUSIC,      CSIDL_MYVIDEO,
                               CSIDL_MYPICTURES,      CSIDL_PERSONAL,     CSIDL_STARTUP,
                               CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO, CSIDL_COMMON_MUSIC,
                               CSIDL_PROFILE,         CSIDL_NETWORK,      CSIDL_DRIVES};
  if (kind < 0 || kind >= static_cast<int32_t>(sizeof(csidls) / sizeof(csidls[0]))) return -1;
  return csidls[kind];
}

}  // namespace

// Tries the shell, then the registry's "Local AppData", then its "AppData" when the first value is
// missing. With no path left, the answer is null on NT systems and the first fixed drive
// elsewhere, so callers must expect null.
P<IURI> CSystem::getLocalAppDataFolder() {
  if (P<IURI> folder = getSpecialFolderURI(CSIDL_LOCAL_APPDATA)) return folder;
  const String none{String::Null()};
  String path =
      readRegistryString(HKEY_CURRENT_USER, String(kShellFolders), String(L"Local AppData"), none);
  if (path->isNull()) {
    path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders), String(L"AppData"), none);
  }
  if (path->isEmpty()) return isNT() ? P<IURI>() : getFirstFixedDriveURI();
  return nativePathToURI(withSeparator(path, L'\\'));
}

// Falls back from the shell to the registry like getLocalAppDataFolder, but has no drive to fall
// back on: without a registry value the result is null.
P<IURI> CSystem::getDesktopFolder() {
  if (P<IURI> folder = getSpecialFolderURI(CSIDL_DESKTOPDIRECTORY)) return folder;
  const String path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders),
                                         String(L"Desktop"), String(String::Null()));
  if (path->isNull()) return P<IURI>();
  return nativePathToURI(withSeparator(path, L'\\'));
}

P<IURI> CSystem::getCurrentDirectory() {
  const String current =
      askForPath([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
  const String full = askForPath([&current](DWORD size, wchar_t* buffer) {
    // The wide text is a temporary that lives until the end of this statement, long enough for the
    // call that reads its pointer. Storing the pointer in a variable first would leave it
    // dangling.
    return GetFullPathNameW(static_cast<const wchar_t*>(toWCharString(current)->data()), size,
                            buffer, nullptr);
  });
  return nativePathToURI(withSeparator(full, L'\\'));
}

// Works down a chain until something answers: the folder of the kind, the personal folder, the
// registry's "Personal" value, and the first fixed drive on systems that are not NT. An unknown
// kind skips the first step and so gets the personal folder, not an error. Null remains possible.
P<IURI> CSystem::getSpecialFolder(int32_t kind) {
  const int csidl = specialFolderCSIDL(kind);
  P<IURI> folder;
  if (csidl >= 0) folder = getSpecialFolderURI(csidl);
  // These two kinds are left out because asking for CSIDL_PERSONAL again would repeat the query
  // that just failed.
  if (!folder && kind != kDocumentsFolder && kind != kPersonalFolder) {
    folder = getSpecialFolderURI(CSIDL_PERSONAL);
  }
  if (!folder) {
    const String path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders),
                                           String(L"Personal"), String(String::Null()));
    if (!path->isNull()) folder = nativePathToURI(withSeparator(path, L'\\'));
  }
  if (!folder && !isNT()) folder = getFirstFixedDriveURI();
  return folder;
}

// Like getSpecialFolder, but the URI is built from the shell's item ID list even where the folder
// has a file-system path. It reads no registry and tries no drive, so null comes back once the
// personal folder fails as well.
P<IURI> CSystem::getSpecialFolderIdList(int32_t kind) {
  P<IURI> folder;
  // Public music is the exception that goes through getSpecialFolderURI, which prefers the
  // file-system path. This test must come before the range test below.
  if (kind == kPublicMusicFolder) {
    folder = getSpecialFolderURI(CSIDL_COMMON_MUSIC);
  } else if (kind >= kDocumentsFolder && kind <= kProfileFolder) {
    folder = getSpecialFolderShellIdURI(specialFolderCSIDL(kind));
  }
  if (!folder && kind != kDocumentsFolder && kind != kPersonalFolder) {
    folder = getSpecialFolderShellIdURI(CSIDL_PERSONAL);
  }
  return folder;
}

P<IURI> CSystem::getWindowsFolder() {
  const String path =
      askForPath([](DWORD size, wchar_t* buffer) { return GetWindowsDirectoryW(buffer, size); });
  return nativePathToURI(withSeparator(path, L'\\'));
}

P<IURI> CSystem::getTempFolder() {
  // GetTempPathW answers the length it needs when the buffer is too small.
  DWORD size = kFirstTempPathSize;
  std::vector<wchar_t> buffer;
  DWORD length;
  // Repeats until the length leaves room to spare: with 200 units offered, 198 is accepted and 199
  // leads to another call with 400. The two units beyond the offered size leave room for the slash
  // and the terminator written below.
  do {
    size *= 2;
    buffer.assign(size + 2, L'\0');
    length = GetTempPathW(size, buffer.data());
  } while (length + 1 >= size);
  buffer[length] = L'\0';
  if (length != 0 && buffer[length - 1] != L'/' && buffer[length - 1] != L'\\') {
    buffer[length] = L'/';
    buffer[++length] = L'\0';
  }
  return nativePathToURI(String::copyOf(buffer.data(), static_cast<int>(length)));
}

// The file exists, empty and closed, when this returns. It is listed after its creation, so a
// failed creation leaves nothing for deleteTempFiles to look for.
P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix) {
  P<IURI> file = createUniqueFile(*getTempFolder(), prefix, suffix);
  tempFiles->add(file);
  return file;
}

// Files that are already gone are skipped. The list is emptied after the loop, so if a deletion
// throws, all entries stay listed and a later call can try again.
void CSystem::deleteTempFiles() {
  for (int i = 0; i < tempFiles->size(); ++i) {
    IURI* file = cast<IURI>(tempFiles->getAt(i));
    if (file && exists(*file)) deleteFile(*file);
  }
  tempFiles->clear();
}

P<IURI> CSystem::createUniqueFile(const IURI& folder, const String& prefix, const String& suffix) {
  if (!isFolder(folder)) createFolder(folder, false);
  return createUniqueEntry(folder, prefix, suffix, false);
}

// Unlike a file from createTempFile, the folder is not added to tempFiles, so deleteTempFiles
// leaves it and the caller has to delete it.
P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix) {
  return createUniqueFolder(*getTempFolder(), prefix, suffix);
}

// The parent folder must exist already, since CreateDirectoryW makes just the last level;
// createUniqueFile creates a missing parent itself.
P<IURI> CSystem::createUniqueFolder(const IURI& folder, const String& prefix,
                                    const String& suffix) {
  return createUniqueEntry(folder, prefix, suffix, true);
}

// With "_" as replacement, "a:b" becomes "a_b". An empty replacement drops the character, and a
// null one puts its escape there instead.
String CSystem::makeValidFileName(const String& name, const String& replacement) {
  return replaceForbidden(name, String(kForbiddenInNames), replacement, -1);
}

String CSystem::makeValidPath(const String& path, const String& replacement, bool keepDriveColon) {
  int driveColon = -1;
  // The colon to keep is at index 1 in "C:/a" and at index 2 in "/C:/a". Any later colon is still
  // replaced, so "C:/a:b" with "_" gives "C:/a_b".
  if (keepDriveColon) driveColon = path->charAt(0) == L'/' ? 2 : 1;
  return replaceForbidden(path, String(kForbiddenInPaths), replacement, driveColon);
}

P<IURI> CSystem::getSpecialFolderURI(int csidl) {
  LPITEMIDLIST list = nullptr;
  const HRESULT located = shellFunctions.getSpecialFolderLocation(nullptr, csidl, &list);
  // Takes the list before the checks, so that each way out below releases it.
  const TTaskMemory<ITEMIDLIST> owned(list);
  if (FAILED(located) || !list) return P<IURI>();
  std::vector<wchar_t> buffer(kSpecialFolderPathUnits, L'\0');
  if (SHGetPathFromIDListW(list, buffer.data())) {
    const String path = String::copyOf(buffer.data());
    return path->isEmpty() ? P<IURI>() : nativePathToURIViaSystem(withSeparator(path, L'/'));
  }
  // No file-system path: the network or the computer, for one.
  return itemIDListToURI(CItemIDList(list, true), true);
}

// Goes through the drive bits in letter order: bit 2 is C and bit 3 is D, so a mask of 0x0C tries
// C and then D. The result is null when no drive is fixed.
P<IURI> CSystem::getFirstFixedDriveURI() {
  const DWORD drives = shellFunctions.getLogicalDrives();
  // A and B are floppy drives, where asking may wake the hardware.
  for (int bit = 2; bit < 32; ++bit) {
    if (!(drives & (1u << bit))) continue;
    const char root[] = {static_cast<char>('A' + bit), ':', '\\', '\0'};
    if (shellFunctions.getDriveType(root) == DRIVE_FIXED)
      return nativePathToURI(String::copyOf(root));
  }
  return P<IURI>();
}

// The list and the allocator are released by hand, hence the catch that frees both before passing
// the exception on. The list must be freed first, as the allocator does it.
P<IURI> CSystem::getSpecialFolderShellIdURI(int csidl) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return P<IURI>();
  P<IURI> folder;
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(shellFunctions.getSpecialFolderLocation(nullptr, csidl, &list)) && list) {
    try {
      folder = itemIDListToURI(CItemIDList(list, true), true);
    } catch (...) {
      allocator->Free(list);
      allocator->Release();
      throw;
    }
    allocator->Free(list);
  }
  allocator->Release();
  return folder;
}

String CSystem::readRegistryString(HKEY root, const String& subKey, const String& valueName,
                                   const String& defaultValue) {
  try {
    P<CRegistryValueStore> store = CRegistryValueStore::create(root, subKey, kValueStoreRead);
    const String value = store->getString(valueName, String(String::Null()), nullptr);
    // The null default tells a missing value from an empty one: an empty value is returned as it
    // is.
    return value->isNull() ? defaultValue : value;
  } catch (const CException&) {
    // A key or value that cannot be read is one that is not there.
    return defaultValue;
  }
}

// A null or empty set forbids nothing.
bool CSystem::isCharacterAllowed(unsigned int c, const String& set) {
  if (set->isNull() || set->isEmpty()) return true;
  return set->find(c, 0).isEnd();
}

// Creating the entry is itself the test for a free name, so no other process can take the name
// between a check and the creation. Prefix "log", number 0x1A2B and suffix ".txt" give
// "log00001A2B.txt". Each failure, whatever its cause, leads to another random name, and the last
// error is thrown once the attempts run out.
P<IURI> CSystem::createUniqueEntry(const IURI& folder, const String& prefix, const String& suffix,
                                   bool asFolder) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    // The final "/" makes the URI name a folder, so that later names resolve inside it.
    CStringFormat format{String(asFolder ? "%s%08X%s/" : "%s%08X%s")};
    format.doString(prefix);
    format.doInt(getRandomNumberGenerator()->next(), false);
    format.doString(suffix);
    P<IURI> entry = makeURI(String::Null(), format.getString());
    entry->resolve(folder);
    const std::wstring native = wideOf(uriToNativePath(*entry, false));
    if (asFolder) {
      if (CreateDirectoryW(native.c_str(), nullptr)) return entry;
    } else {
      // CREATE_NEW fails on an existing file instead of opening it. The handle closes on return
      // and leaves an empty file behind.
      const CKernelHandle file(CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file) return entry;
    }
    error = GetLastError();
  }
  const String text = asFolder ? localize(String("ovra.CSystem.CreateUniqueFolderFailed"),
                                          String("Error creating unique folder name."))
                               : localize(String("ovra.CSystem.CreateUniqueFileFailed"),
                                          String("Error creating unique file name."));
  throwError(error, text + " %ERRORDESC%", nullptr);
}

// The kept index counts positions in the source text, so replacements of another length do not
// shift it; -1 keeps no colon. Replacement text is appended unchecked, so forbidden characters in
// it reach the result.
String CSystem::replaceForbidden(const String& text, const String& forbidden,
                                 const String& replacement, int keptColonIndex) {
  std::vector<unsigned int> out;
  const auto append = [&out](const String& piece) {
    IString::Position at;
    while (unsigned int c = piece->nextChar(at)) out.push_back(c);
  };
  IString::Position at;
  for (int index = 0; index < text->length(); ++index) {
    const unsigned int c = text->nextChar(at);
    if (isCharacterAllowed(c, forbidden) || (index == keptColonIndex && c == L':')) {
      out.push_back(c);
    } else if (!replacement->isNull()) {
      append(replacement);
    } else {
      append(CURI::escapeCodePoint(c));
    }
  }
  if (out.empty()) return String();
  return String::copyOf(out.data(), static_cast<int>(out.size()));
}

}  // namespace ovra::win32
