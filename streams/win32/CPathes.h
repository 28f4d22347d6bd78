#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/win32/IPathes.h"

namespace ovra::win32 {

// The Windows path converter behind IPathes. It has no fields, so every operation may
// run on several threads at once.
//
//   P<IPathes> pathes = CPathes::create();
//   bool ok = pathes->checkFileName(String(L"a?b"), invalid);  // false, invalid "?"
class CPathes : public CObject, public virtual IPathes {
public:
  static P<CPathes> create();

  String uriToNativePath(const IURI& uri, bool textForOtherSchemes) override;
  P<IURI> nativePathToURI(const String& path) override;
  bool exists(const IURI& uri) override;
  bool checkFileName(const String& name, String& invalidCharacters) override;
  String expandEnvironmentStrings(const String& text) override;
  String unexpandEnvironmentStrings(const String& path) override;
};

}  // namespace ovra::win32
