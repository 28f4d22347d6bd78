#include "win32/filesystem/shell/CShellFolder.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/win32/TScopedHandle.h"
#include "text/NumberText.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/filesystem/icons/IconURIs.h"

namespace ovra::win32 {

namespace {

constexpr wchar_t kLongPathPrefix[] = L"\\\\?\\";
// The icon location buffer: 2,000 units for the shell and one for a terminator that
// it cannot overwrite.
constexpr UINT kIconLocationUnits = 2000;

// SHGetFileInfoW flag sets for an item's icon, tried in this order: the system image
// index with overlays, the plain index, and an icon handle with overlays.
constexpr UINT kIconAttempts[] = {
    SHGFI_LINKOVERLAY | SHGFI_SYSICONINDEX | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
    SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON,
    SHGFI_LINKOVERLAY | SHGFI_ICON | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
};

[[noreturn]] void throwShellError(const char* description) {
  throw CError(String(description), String(String::Null()));
}

// The list as the const pointer that the shell's item arrays take.
LPCITEMIDLIST childOf(const CItemIDList& item) {
  return item.getList();
}

}  // namespace

CShellFolder::CShellFolder(const CItemIDList& absoluteList)
    : idList(absoluteList), folder(nullptr) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) {
    throwShellError("Error binding to shell folder.");
  }
  if (idList.isNull() || idList.isEmpty()) {
    folder = desktop;
    return;
  }
  const HRESULT result = desktop->BindToObject(idList.getList(), nullptr, IID_IShellFolder,
                                               reinterpret_cast<void**>(&folder));
  desktop->Release();
  if (FAILED(result) || !folder) {
    folder = nullptr;
    throwShellError("Error binding to shell folder.");
  }
}

CShellFolder::~CShellFolder() {
  folder->Release();
}

IEnumIDList* CShellFolder::enumObjects(HWND owner, SHCONTF flags) {
  IEnumIDList* enumerator = nullptr;
  if (FAILED(folder->EnumObjects(owner, flags, &enumerator))) {
    throwShellError("Error enumerating shell folder contents.");
  }
  return enumerator;
}

SFGAOF CShellFolder::getAttributesOf(const CItemIDList& item, SFGAOF mask) {
  LPCITEMIDLIST items[] = {childOf(item)};
  SFGAOF attributes = mask;
  if (FAILED(folder->GetAttributesOf(1, items, &attributes))) {
    throwShellError("Error obtaining shell folder item information.");
  }
  return attributes;
}

String CShellFolder::getDisplayNameOf(const CItemIDList& item, SHGDNF flags) {
  STRRET name;
  if (FAILED(folder->GetDisplayNameOf(childOf(item), flags, &name))) {
    throwShellError("Error obtaining shell folder item information.");
  }
  wchar_t* text = nullptr;
  const HRESULT converted = StrRetToStrW(&name, childOf(item), &text);
  const TTaskMemory<wchar_t> owned(text);
  if (FAILED(converted) || !text) {
    throwShellError("Error obtaining shell folder item information.");
  }
  return String::copyOf(text);
}

String CShellFolder::getTypeName(const CItemIDList& item) {
  const CItemIDList absolute = absoluteListOf(item);
  SHFILEINFOW info = {};
  if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute.getList()), 0, &info, sizeof info,
                      SHGFI_PIDL | SHGFI_TYPENAME)) {
    return String(String::Null());
  }
  return String::copyOf(info.szTypeName);
}

P<CItemIDList> CShellFolder::parseDisplayName(HWND owner, const String& text) {
  std::wstring name(CWideText(text).get());
  LPITEMIDLIST list = nullptr;
  HRESULT result = folder->ParseDisplayName(owner, nullptr, name.data(), nullptr, &list, nullptr);
  if (FAILED(result) && name.compare(0, 4, kLongPathPrefix) == 0) {
    std::wstring plain;
    for (size_t at = 0; at < name.size();) {
      if (name.compare(at, 4, kLongPathPrefix) == 0) {
        at += 4;
      } else {
        plain += name[at++];
      }
    }
    list = nullptr;
    result = folder->ParseDisplayName(owner, nullptr, plain.data(), nullptr, &list, nullptr);
  }
  if (FAILED(result) || !list) {
    throw CError(String("Error obtaining ITEMIDLIST from path or name:") + text +
                     " result:" + intToString(static_cast<int>(result)),
                 String(String::Null()));
  }
  return P<CItemIDList>::adopt(new CItemIDList(list, false));
}

int CShellFolder::getIconIndex(const CItemIDList& item, bool open) {
  int index = -1;
  IShellIcon* icons = nullptr;
  if (SUCCEEDED(folder->QueryInterface(IID_IShellIcon, reinterpret_cast<void**>(&icons))) &&
      icons) {
    if (icons->GetIconOf(childOf(item), open ? GIL_OPENICON : 0, &index) != S_OK) index = -1;
    icons->Release();
  }
  return index;
}

bool CShellFolder::getIconLocation(const CItemIDList& item, bool open, String& file, int& index) {
  file = String(String::Null());
  index = -1;
  LPCITEMIDLIST items[] = {childOf(item)};
  IExtractIconW* extractor = nullptr;
  if (FAILED(folder->GetUIObjectOf(nullptr, 1, items, IID_IExtractIconW, nullptr,
                                   reinterpret_cast<void**>(&extractor))) ||
      !extractor) {
    return false;
  }
  std::vector<wchar_t> location(kIconLocationUnits + 1, L'\0');
  int found = -1;
  UINT flags = 0;
  const HRESULT result = extractor->GetIconLocation(open ? GIL_OPENICON : 0, location.data(),
                                                    kIconLocationUnits, &found, &flags);
  extractor->Release();
  if (result != S_OK) return false;
  file = String::copyOf(location.data());
  index = found;
  return true;
}

P<IURI> CShellFolder::getIconURIOfIdList(const CItemIDList& absoluteList, bool open) {
  for (UINT flags : kIconAttempts) {
    SHFILEINFOW info = {};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absoluteList.getList()), 0, &info, sizeof info,
                        flags | (open ? SHGFI_OPENICON : 0))) {
      continue;
    }
    if (info.hIcon) return makeIconHandleURI(info.hIcon);
    if (info.iIcon != -1) return makeSystemIconURI(info.iIcon);
    return nullptr;
  }
  return nullptr;
}

P<IURI> CShellFolder::getIconURI(const CItemIDList& item, bool open) {
  if (P<IURI> icon = getIconURIOfIdList(absoluteListOf(item), open)) return icon;
  const int index = getIconIndex(item, open);
  if (index != -1) return makeSystemIconURI(index);
  String file;
  int fileIndex = -1;
  if (getIconLocation(item, open, file, fileIndex)) return makeIconFileURI(file, fileIndex);
  return nullptr;
}

CItemIDList CShellFolder::absoluteListOf(const CItemIDList& item) const {
  CItemIDList absolute(idList);
  absolute.append(item);
  return absolute;
}

}  // namespace ovra::win32
