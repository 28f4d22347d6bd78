#pragma once

#include "streams/IURI.h"
#include "text/String.h"

namespace ovra::win32 {

// Whether two Windows paths name the same file or folder, or one lies inside the other,
// as Windows resolves them: letter case, "/" for "\", doubled separators, dot segments,
// names ending in dots, 8.3 short names, a final separator and the "\\?\" forms do not
// matter, nor, for what exists, a link or another name of a share that leads into the
// other. A relative path counts from the current folder. A folder cannot be moved or
// copied into itself, nor replace one of its ancestors.
//
//   if (arePathsNested(from, to)) throw ...;  // C:\a and C:\A\\b, C:\a. and C:\a\b
bool arePathsNested(const String& first, const String& second);

// The same for two URIs: "file" URIs (any letter case of the scheme) by their Windows
// paths, others when one contains the other (IURI::contains). Throws what the path
// conversion throws.
bool areURIsNested(const IURI& first, const IURI& second);

}  // namespace ovra::win32
