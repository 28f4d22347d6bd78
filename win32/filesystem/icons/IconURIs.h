#pragma once

#include <windows.h>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

// The makers of the icon URIs that file types and shell items report. The icon factory
// (getIconFactory()->loadIcon) turns each back into an icon.
//
//   P<IURI> entry = makeSystemIconURI(info.iIcon);               // winsysicon:7
//   P<IURI> file = makeIconFileURI(String(L"C:\\a.ico"), -1);  // iconfile:/C:/a.ico#-1

namespace ovra::win32 {

// "winsysicon:" and the index in decimal: an entry of the shell's small system image
// list.
P<IURI> makeSystemIconURI(int index);

// "iconfile:" with the host (a UNC server, when there is one) and path of the file URI
// of the Windows path `path`, and the index in decimal as fragment: -1 for the icon file
// itself, another index for the icon of that index in a module or icon file. Throws
// what the system object's path conversion throws.
P<IURI> makeIconFileURI(const String& path, int index);

// A new CWin32IconHandleURI that takes ownership of `handle`.
P<IURI> makeIconHandleURI(HICON handle);

}  // namespace ovra::win32
