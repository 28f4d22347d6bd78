#pragma once

#include <windows.h>
#include <shtypes.h>

#include <map>
#include <vector>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"
#include "win32/filesystem/IFileTypesManager.h"

namespace ovra::win32 {

class CFileType;

// The Windows file types manager, a registry singleton (getFileTypesManager). Its texts
// and icons come from the shell's association functions (AssocQueryStringW,
// SHGetFileInfoW) and the extension keys of HKEY_CLASSES_ROOT, which it only reads. The
// first full enumeration is kept, and so is every answer for an extension or a path
// (lower-cased, so look-ups ignore case); a null answer is not kept. No lock.
//
//   P<IFileType> text = getFileTypesManager()->getFileTypeForExtension(String(L".txt"));
//   getFileTypesManager()->enumFileTypes(visitor.get(), nullptr);  // extensions, then groups
class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
  // AssocGetPerceivedType's form. The type text comes back in memory the caller frees;
  // the manager asks for none.
  using PerceivedTypeQuery = HRESULT(WINAPI*)(PCWSTR extension, PERCEIVED* type,
                                              PERCEIVEDFLAG* flags, PWSTR* typeText);

  // Binds AssocGetPerceivedType from shlwapi.dll at every full enumeration; without it
  // the enumeration has no groups.
  static P<CFileTypesManager> create();
  // Asks `query` for the perceived types instead (null: no perceived types, no groups).
  static P<CFileTypesManager> createWithPerceivedTypeQuery(PerceivedTypeQuery query);

  bool enumFileTypes(IFileTypeVisitor* visitor, void* context) override;
  P<IFileType> getFileTypeForExtension(const String& extension) override;
  P<IFileType> getFileTypeOfFile(const IURI& uri) override;

  // The localized name of the group of a perceived type ("Image Files" for 2); the null
  // string for a code without a group.
  static String getGroupName(int code);

private:
  // Orders keys by code point.
  struct KeyOrder {
    bool operator()(const String& a, const String& b) const;
  };

  CFileTypesManager(bool bindByName, PerceivedTypeQuery query);

  // Reads the types anew, offering each to the visitor as it is made; false when the
  // visitor stopped, which leaves the manager not loaded.
  bool load(IFileTypeVisitor* visitor, void* context);
  // The group of a perceived type, offered to the visitor when it has members; false
  // when the visitor stopped.
  bool addGroup(IFileTypeVisitor* visitor, void* context, int code);
  PerceivedTypeQuery perceivedTypeQuery() const;

  bool bindByName;
  PerceivedTypeQuery query;
  bool loaded;
  std::vector<P<CFileType>> types;
  // Perceived type -> positions in `types`, in the order added.
  std::map<int, std::vector<int>> perceivedTypeIndex;
  std::map<String, P<IFileType>, KeyOrder> cache;
};

}  // namespace ovra::win32
