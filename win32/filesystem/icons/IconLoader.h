#pragma once

#include <windows.h>

#include "streams/IURI.h"

namespace ovra::win32 {

// The icon handle that an icon URI names, for the schemes that stand for Windows icons
// already in reach; the icon factory serves the others (system image list, icon files
// with an index, module icons by path, packed pixels) itself:
// - "winModRes://<module handle in decimal>/<resource name>": an icon resource of a
//   module that the process has loaded (without an authority, the executable). A "*" in
//   the name stands for "#", so "*5" names the resource ID 5. Handles of modules that
//   are not loaded are refused.
// - "winHandle:/<icon handle in decimal>": from a CWin32IconHandleURI that still holds
//   its handle, that very handle (the URI gives it up); from any other URI a copy of the
//   handle, which must be a valid icon: the original stays its owner's.
// - any other URI: an icon file, through the system object's path conversion.
// Module resources and files are loaded at width x height with the LR_* flags given
// (LR_LOADFROMFILE is added for files). The caller owns the handle and destroys it with
// DestroyIcon, except one loaded with LR_SHARED, which stays the system's.
//
// Returns null when nothing could be loaded. Throws CParseError when the module handle
// or the icon handle is not a decimal number, and what the path conversion throws.
//
//   HICON icon = loadIconFromURI(CURI(String(L"winModRes:/*1")), 16, 16, 0);
HICON loadIconFromURI(const IURI& uri, int width, int height, UINT loadFlags);

}  // namespace ovra::win32
