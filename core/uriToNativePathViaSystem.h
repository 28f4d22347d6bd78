#pragma once

#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The URI as the system object converts it: the Windows path of a "file" URI; for
// other schemes the URI's text when textForOtherSchemes is true, else the empty string.
// The first call creates the system object.
String uriToNativePathViaSystem(const IURI& uri, bool textForOtherSchemes);

}  // namespace ovra
