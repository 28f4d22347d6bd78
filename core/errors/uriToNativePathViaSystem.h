#pragma once

#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The URI as the system object converts it: the Windows path of a "file" URI; for
// other schemes the URI's text when textForOtherSchemes is true, else the empty string.
// The first call creates the system object.
//
// The system object cannot convert URIs until the path converter exists: until then
// every call raises CMethodNotImplementedError, and so does building an error that
// quotes a URI's native form (CFileNotFoundError or CFileAccessDeniedError with a URI,
// "%URI%" in a CURIError's text with a URI).
String uriToNativePathViaSystem(const IURI& uri, bool textForOtherSchemes);

}  // namespace ovra
