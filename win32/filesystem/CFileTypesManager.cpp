#include "win32/filesystem/CFileTypesManager.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "core/collections/nextAs.h"
#include "core/errors/localize.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/filetypes/CFileType.h"
#include "win32/filesystem/IIconFactory.h"

namespace ovra::win32 {

namespace {

// SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON: the
// type name and small icon of a name, without looking at any file.
constexpr UINT kTypeNameAndIcon = 0x4411;
constexpr DWORD kAssocUnits = 1024;
constexpr DWORD kKeyNameUnits = 512;

// The standard icons of a type without an icon of its own and of executables.
constexpr int kDefaultFileIcon = 1;
constexpr int kExecutableIcon = 2;

struct Group {
  int code;
  const char* key;
  const char* name;
};

// In the order in which the groups are built.
constexpr Group kGroups[] = {
    {PERCEIVED_TYPE_IMAGE, "ovra.CFileTypesManager.ImageFiles", "Image Files"},
    {PERCEIVED_TYPE_AUDIO, "ovra.CFileTypesManager.AudioFiles", "Audio Files"},
    {PERCEIVED_TYPE_VIDEO, "ovra.CFileTypesManager.VideoFiles", "Video Files"},
    {PERCEIVED_TYPE_TEXT, "ovra.CFileTypesManager.TextFiles", "Text Files"},
    {PERCEIVED_TYPE_COMPRESSED, "ovra.CFileTypesManager.CompressedFiles", "Compressed Files"},
    {PERCEIVED_TYPE_SYSTEM, "ovra.CFileTypesManager.SystemFiles", "System Files"},
};

String absent() {
  return String(String::Null());
}

// A terminated UTF-16 text for Windows; the null string gives the empty text, not a null
// pointer.
String forWindows(const String& text) {
  return toWCharString(text->isNull() ? String(L"") : text);
}

const wchar_t* wide(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

bool askAssociation(ASSOCF flags, ASSOCSTR what, const String& extension, String& answer) {
  wchar_t buffer[kAssocUnits] = {};
  DWORD count = kAssocUnits;
  if (AssocQueryStringW(flags, what, wide(forWindows(extension)), nullptr, buffer, &count) != S_OK)
    return false;
  answer = String::copyOf(buffer);
  return true;
}

String standardIconPath(int kind) {
  return getIconFactory()->getStandardIconURI(kind)->getPath();
}

}  // namespace

bool CFileTypesManager::KeyOrder::operator()(const String& a, const String& b) const {
  return a->compare(*b, 0, -1) < 0;
}

CFileTypesManager::CFileTypesManager(bool bindByName, PerceivedTypeQuery query)
    : bindByName(bindByName), query(query), loaded(false) {}

P<CFileTypesManager> CFileTypesManager::create() {
  return P<CFileTypesManager>::adopt(new CFileTypesManager(true, nullptr));
}

P<CFileTypesManager> CFileTypesManager::createWithPerceivedTypeQuery(PerceivedTypeQuery query) {
  return P<CFileTypesManager>::adopt(new CFileTypesManager(false, query));
}

bool CFileTypesManager::enumFileTypes(IFileTypeVisitor* visitor, void* context) {
  if (!loaded) return load(visitor, context);
  for (const P<CFileType>& type : types) {
    if (visitor && !visitor->visitFileType(type.get(), context)) return false;
  }
  return true;
}

CFileTypesManager::PerceivedTypeQuery CFileTypesManager::perceivedTypeQuery() const {
  if (!bindByName) return query;
  HMODULE shlwapi = GetModuleHandleW(L"shlwapi.dll");
  if (!shlwapi) return nullptr;
  return reinterpret_cast<PerceivedTypeQuery>(
      reinterpret_cast<void*>(GetProcAddress(shlwapi, "AssocGetPerceivedType")));
}

bool CFileTypesManager::load(IFileTypeVisitor* visitor, void* context) {
  types.clear();
  perceivedTypeIndex.clear();
  const PerceivedTypeQuery perceived = perceivedTypeQuery();
  wchar_t name[kKeyNameUnits];
  for (DWORD index = 0;; ++index) {
    DWORD units = kKeyNameUnits;
    if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &units, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    // "*" and the like name no extension.
    if (units <= 1) continue;
    // The keys come sorted, the extensions first: the first other key ends them.
    if (name[0] != L'.') break;
    SHFILEINFOW info = {};
    SHGetFileInfoW(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, kTypeNameAndIcon);
    P<CFileType> type = CFileType::create(info);
    type->addExtension(String::copyOf(name, static_cast<int>(units)));
    if (perceived) {
      PERCEIVED code = PERCEIVED_TYPE_UNSPECIFIED;
      PERCEIVEDFLAG flags = 0;
      if (perceived(name, &code, &flags, nullptr) == S_OK) {
        type->setPerceivedType(code);
        perceivedTypeIndex[code].push_back(static_cast<int>(types.size()));
      }
    }
    types.push_back(type);
    if (visitor && !visitor->visitFileType(type.get(), context)) return false;
  }
  for (const Group& group : kGroups) {
    if (!addGroup(visitor, context, group.code)) return false;
  }
  loaded = true;
  return true;
}

bool CFileTypesManager::addGroup(IFileTypeVisitor* visitor, void* context, int code) {
  P<CFileType> group = CFileType::create();
  group->setDescription(getGroupName(code));
  group->setPerceivedType(code);
  group->setGroup(true);
  bool hasMembers = false;
  for (int position : perceivedTypeIndex[code]) {
    const P<CFileType>& member = types[position];
    if (group->getIconIndex() <= 0) group->setIconIndex(member->getIconIndex());
    const P<IEnum> extensions = member->getExtensions();
    while (extensions->hasMore()) {
      group->addExtension(String(nextAs<IString>(extensions)));
      hasMembers = true;
    }
  }
  if (!hasMembers) return true;
  types.push_back(group);
  return !visitor || visitor->visitFileType(group.get(), context);
}

String CFileTypesManager::getGroupName(int code) {
  for (const Group& group : kGroups) {
    if (group.code == code) return localize(String(group.key), String(group.name));
  }
  return absent();
}

P<IFileType> CFileTypesManager::getFileTypeForExtension(const String& extension) {
  const String key = extension.toLowerCase();
  const auto cached = cache.find(key);
  if (cached != cache.end()) return cached->second;

  String description;
  if (!askAssociation(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_FRIENDLYDOCNAME, extension, description))
    return nullptr;
  String iconLocation;
  if (extension->equalsIgnoreCase(".exe", 0, -1)) {
    // An executable's own icon is in the file; the type gets the executables' icon.
    iconLocation = standardIconPath(kExecutableIcon);
  } else if (askAssociation(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_INIT_DEFAULTTOSTAR,
                            ASSOCSTR_DEFAULTICON, extension, iconLocation)) {
    iconLocation = iconLocation.replaceAll("\"", "").replaceAll("'", "");
  } else {
    String name = key;
    if (!name->startsWith(L"*")) name = name.prepend(L"*");
    SHFILEINFOW info = {};
    if (SHGetFileInfoW(wide(forWindows(name)), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       kTypeNameAndIcon) != 0 &&
        info.iIcon > 0) {
      P<CFileType> type = CFileType::create(info);
      type->addExtension(extension);
      cache[key] = type;
      return type;
    }
    iconLocation = standardIconPath(kDefaultFileIcon);
  }
  if (description->isEmpty() || iconLocation->isEmpty()) return nullptr;

  P<CFileType> type = CFileType::create();
  type->addExtension(extension);
  type->setDescription(description);
  // "C:\x\a.dll,-3" becomes "winresicon:/C:/x/a.dll,-3"; the factory splits it at the comma.
  const P<IURI> location = nativePathToURI(iconLocation);
  type->setIconURI(CURI(String(L"winresicon"), location->getPath(), absent(), absent(), absent(),
                        absent(), absent()));
  cache[key] = type;
  return type;
}

P<IFileType> CFileTypesManager::getFileTypeOfFile(const IURI& uri) {
  const String extension = uri.getExtension().toLowerCase();
  const bool folder = uri.isFolder();
  if (!folder && !extension->equals(".exe", 0, -1) && !extension->equals(".lnk", 0, -1)) {
    return getFileTypeForExtension(extension);
  }
  // Folders, executables and shortcuts each have a look of their own: ask for the item.
  const String path = uriToNativePath(uri, false);
  const String key = path.toLowerCase();
  const auto cached = cache.find(key);
  if (cached != cache.end()) return cached->second;
  SHFILEINFOW info = {};
  if (SHGetFileInfoW(wide(forWindows(path)),
                     folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     kTypeNameAndIcon) == 0) {
    return nullptr;
  }
  P<CFileType> type = CFileType::create(info);
  type->addExtension(extension);
  if (!key->isEmpty()) cache[key] = type;
  return type;
}

}  // namespace ovra::win32
