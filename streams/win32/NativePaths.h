#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

// The conversions of the global path converter (getPathes()), for callers that need
// nothing else of it.
//
//   P<IURI> uri = nativePathToURI(String(L"\\\\server\\share\\x.txt"));
//   // uri: file://server/share/x.txt
//   String path = uriToNativePath(*uri, false);  // \\server\share\x.txt

namespace ovra {

// IPathes::nativePathToURI of the global path converter.
P<IURI> nativePathToURI(const String& path);

// IPathes::uriToNativePath of the global path converter; throws what it throws (CError
// for a long path without a long form, CURIFormatError for a path that holds U+0000).
String uriToNativePath(const IURI& uri, bool textForOtherSchemes);

}  // namespace ovra
