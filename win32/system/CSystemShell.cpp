#include "win32/system/CSystem.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/win32/TScopedHandle.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/PathTexts.h"

namespace ovra::win32 {

namespace {

constexpr DWORD kAssociationUnits = 260;
// SHGetPathFromIDListW writes up to MAX_PATH units; the room beyond is slack.
constexpr int kIdListPathUnits = 521;
// The shell folder class of the recycle bin.
constexpr CLSID kRecycleBinClassId = {
    0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};

// Whether the URI names a Windows path: a "file" URI or one without a scheme.
bool isPathURI(const IURI& uri) {
  return !uri.hasScheme() || uri.isScheme(String(L"file"));
}

// Paths reach the shell only rooted: the shell would look for a relative name in the
// current folder (a drive's, for "C:name") and along the search path, where something
// else could stand in for it.
void requireRootedPath(const IURI& uri, const String& path) {
  const unsigned int first = path->charAt(0);
  const bool rooted = first == L'\\';
  const bool underDrive = ((first >= L'A' && first <= L'Z') || (first >= L'a' && first <= L'z')) &&
                          path->charAt(1) == L':' && path->charAt(2) == L'\\';
  if (!rooted && !underDrive) throw CURIFormatError(&uri);
}

// The bytes of a list's items, its terminator left out; the list is well formed.
uint32_t itemBytes(const ITEMIDLIST* list) {
  uint32_t bytes = 0;
  const BYTE* at = reinterpret_cast<const BYTE*>(list);
  for (USHORT size; (size = reinterpret_cast<const SHITEMID*>(at + bytes)->cb) != 0;) bytes += size;
  return bytes;
}

}  // namespace

void CSystem::shellOpen(const IURI& uri) {
  // Another scheme goes as its text, so that a link opens as Windows opens it.
  const String path = toWCharString(uriToNativePath(uri, true));
  if (isPathURI(uri)) requireRootedPath(uri, path);
  shellFunctions.shellExecute(nullptr, L"open", wideData(path), nullptr, nullptr, SW_SHOWNORMAL);
}

P<IURI> CSystem::getAssociatedExecutable(const IURI& uri) {
  if (!isPathURI(uri)) throw CURITypeNotSupportedError(&uri);
  const String path = toWCharString(ovra::uriToNativePath(uri, false));
  requireRootedPath(uri, path);
  wchar_t buffer[kAssociationUnits + 1] = {};
  DWORD count = kAssociationUnits;
  if (FAILED(shellFunctions.assocQueryString(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE,
                                             wideData(path), L"open", buffer, &count)))
    return P<IURI>();
  return ovra::nativePathToURI(String::copyOf(buffer));
}

ITEMIDLIST* CSystem::splitIdList(const ITEMIDLIST* list, ITEMIDLIST** last) {
  if (last) *last = nullptr;
  if (!list) return nullptr;
  // The items before the last one, and the last one's size.
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  uint32_t parentBytes = 0;
  uint32_t lastBytes = 0;
  for (USHORT size; (size = reinterpret_cast<const SHITEMID*>(bytes + parentBytes)->cb) != 0;) {
    if (reinterpret_cast<const SHITEMID*>(bytes + parentBytes + size)->cb == 0) {
      lastBytes = size;
      break;
    }
    parentBytes += size;
  }
  constexpr uint32_t terminator = sizeof(USHORT);
  auto* parent = static_cast<BYTE*>(shellAlloc(parentBytes + terminator));
  if (!parent) return nullptr;
  std::memcpy(parent, bytes, parentBytes);
  std::memset(parent + parentBytes, 0, terminator);
  if (last) {
    auto* item = static_cast<BYTE*>(shellAlloc(lastBytes + terminator));
    if (!item) {
      shellFree(parent);
      return nullptr;
    }
    std::memcpy(item, bytes + parentBytes, lastBytes);
    std::memset(item + lastBytes, 0, terminator);
    *last = reinterpret_cast<ITEMIDLIST*>(item);
  }
  return reinterpret_cast<ITEMIDLIST*>(parent);
}

void* CSystem::getParentFolder(const ITEMIDLIST* list, REFIID id, ITEMIDLIST** last) {
  if (last) *last = nullptr;
  ITEMIDLIST* parent = splitIdList(list, last);
  if (!parent) return nullptr;
  void* folder = bindToFolder(parent, id);
  shellFree(parent);
  if (!folder && last) {
    shellFree(*last);
    *last = nullptr;
  }
  return folder;
}

void* CSystem::bindToFolder(const ITEMIDLIST* list, REFIID id) {
  if (!list) return nullptr;
  IShellFolder* desktop = getDesktopShellFolder();
  if (!desktop) return nullptr;
  void* folder = nullptr;
  const HRESULT result = list->mkid.cb == 0 ? desktop->QueryInterface(id, &folder)
                                            : desktop->BindToObject(list, nullptr, id, &folder);
  desktop->Release();
  return SUCCEEDED(result) ? folder : nullptr;
}

void* CSystem::getUIObjectOf(const ITEMIDLIST* list, REFIID id, HWND owner) {
  ITEMIDLIST* child = nullptr;
  auto* folder = static_cast<IShellFolder*>(getParentFolder(list, IID_IShellFolder, &child));
  if (!folder) return nullptr;
  void* object = nullptr;
  LPCITEMIDLIST children[] = {child};
  if (FAILED(folder->GetUIObjectOf(owner, 1, children, id, nullptr, &object))) object = nullptr;
  folder->Release();
  shellFree(child);
  return object;
}

ITEMIDLIST* CSystem::getShortcutTarget(const ITEMIDLIST* list, bool cloneWhenNoTarget) {
  ITEMIDLIST* target = nullptr;
  if (auto* link = static_cast<IShellLinkW*>(getUIObjectOf(list, IID_IShellLinkW, nullptr))) {
    if (FAILED(link->GetIDList(&target))) target = nullptr;
    link->Release();
  }
  if (!target && cloneWhenNoTarget) target = cloneIdList(list);
  return target;
}

IShellFolder* CSystem::getDesktopShellFolder() {
  IShellFolder* desktop = nullptr;
  if (SHGetDesktopFolder(&desktop) != S_OK) return nullptr;
  return desktop;
}

String CSystem::idListToPath(const ITEMIDLIST* list, bool resolveShortcut) {
  ITEMIDLIST* target = resolveShortcut ? getShortcutTarget(list, true) : nullptr;
  const ITEMIDLIST* item = resolveShortcut ? target : list;
  String path{String::Null()};
  if (!item) return path;
  bool isFolder = false;
  if (auto* folder = static_cast<IShellFolder*>(bindToFolder(item, IID_IShellFolder))) {
    isFolder = true;
    folder->Release();
  }
  wchar_t buffer[kIdListPathUnits] = {};
  if (SHGetPathFromIDListW(item, buffer)) {
    const size_t length = wcsnlen(buffer, kIdListPathUnits - 1);
    if (length > 0) {
      path = String::copyOf(buffer, static_cast<int>(length));
      const wchar_t end = buffer[length - 1];
      if (isFolder && end != L'/' && end != L'\\') path = path + L"\\";
    }
  }
  shellFree(target);
  return path;
}

P<IURI> CSystem::idListToFileURI(const ITEMIDLIST* list, bool resolveShortcut) {
  const String path = idListToPath(list, resolveShortcut);
  if (path->isNull()) return P<IURI>();
  return nativePathToURI(path);
}

ITEMIDLIST* CSystem::cloneIdList(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  const uint32_t bytes = itemBytes(list) + sizeof(USHORT);
  void* copy = shellAlloc(bytes);
  if (copy) std::memcpy(copy, list, bytes);
  return static_cast<ITEMIDLIST*>(copy);
}

void CSystem::shellFree(void* memory) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return;
  allocator->Free(memory);
  allocator->Release();
}

void* CSystem::shellAlloc(uint32_t byteCount) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return nullptr;
  void* memory = allocator->Alloc(byteCount);
  allocator->Release();
  return memory;
}

bool CSystem::isRecycleBin(const IURI& uri) {
  const String path = toWCharString(ovra::uriToNativePath(uri, false));
  ITEMIDLIST* list = nullptr;
  const HRESULT parsed = SHParseDisplayName(wideData(path), nullptr, &list, 0, nullptr);
  const TTaskMemory<ITEMIDLIST> owned(list);
  if (FAILED(parsed)) return false;
  bool recycleBin = false;
  IShellFolder* folder = nullptr;
  LPCITEMIDLIST child = nullptr;
  if (SUCCEEDED(
          SHBindToParent(list, IID_IShellFolder, reinterpret_cast<void**>(&folder), &child))) {
    SHDESCRIPTIONID description = {};
    if (SUCCEEDED(shellFunctions.getDataFromIDList(folder, child, SHGDFIL_DESCRIPTIONID,
                                                   &description, sizeof(description))))
      recycleBin = IsEqualCLSID(description.clsid, kRecycleBinClassId);
    folder->Release();
  }
  return recycleBin;
}

}  // namespace ovra::win32
