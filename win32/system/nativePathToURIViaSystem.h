#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The "file" URI of a Windows path as the system object converts it
// (ISystem::nativePathToURI); a folder URI when the path ends in a separator. The first
// call creates the system object. Throws what the conversion throws.
//
//   P<IURI> folder = nativePathToURIViaSystem(String(L"C:\\music\\"));  // file:///C:/music/
P<IURI> nativePathToURIViaSystem(const String& path);

}  // namespace ovra
