#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"

namespace ovra::win32 {

// The icon URI of the file-system object that a "file" URI names, in its open state
// when `open` is true, as the shell shows it in the object's folder (the desktop's own
// icon for the desktop's path); null when the shell has none. Throws CError when the
// shell cannot parse the path or its name, and what the path conversion throws.
//
//   P<IURI> icon = getFileIconURI(*uri, false);  // such as winsysicon:5
P<IURI> getFileIconURI(const IURI& uri, bool open);

}  // namespace ovra::win32
