#include "core/errors/uriToNativePathViaSystem.h"

#include "core/registry/Services.h"
#include "win32/system/ISystem.h"

namespace ovra {

String uriToNativePathViaSystem(const IURI& uri, bool textForOtherSchemes) {
  return getSystem()->uriToNativePath(uri, textForOtherSchemes);
}

}  // namespace ovra
