#include "streams/win32/NativePaths.h"

#include "core/registry/Services.h"
#include "streams/win32/IPathes.h"

namespace ovra {

P<IURI> nativePathToURI(const String& path) {
  return getPathes()->nativePathToURI(path);
}

String uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  return getPathes()->uriToNativePath(uri, textForOtherSchemes);
}

}  // namespace ovra
