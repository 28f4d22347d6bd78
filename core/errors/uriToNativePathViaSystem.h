#pragma once

#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The URI as the system object converts it (ISystem::uriToNativePath): the Windows path
// of a "file" URI; for other schemes the URI's text when textForOtherSchemes is true,
// else the empty string. The first call creates the system object. Throws what the
// conversion throws (CError for a long path without a long form, CURIFormatError for a
// path that holds U+0000).
String uriToNativePathViaSystem(const IURI& uri, bool textForOtherSchemes);

}  // namespace ovra
