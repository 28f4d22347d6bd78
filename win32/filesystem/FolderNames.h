#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

// The names that folder walks and moves meet: a folder URI written without its final
// "/", and a new name that differs from the old one in letter case alone, which Windows
// takes for the entry itself.
//
//   CFileSystemFolderCursor entries(*asFolderURI(*uri), String());
//   if (isCaseOnlyRename(from, to)) return renameThroughSibling(from, to);

namespace ovra::win32 {

// The folder that the URI names: a copy of the URI when it ends in "/", else the URI
// with "/" after its last segment, without query or fragment. A URI without a name is
// copied as it is. Throws CParseError when the port text is not a number.
P<IURI> asFolderURI(const IURI& uri);

// Whether the two Windows paths name one entry, the second under a name that differs
// from its own in letter case only (C:\a\music and C:\a\Music\): equal once Windows
// has made them full paths and letter case is left aside, but with another spelling of
// the last name. Separators at the end do not count. Raises nothing.
bool isCaseOnlyRename(const String& from, const String& to);
// The same for two "file" URIs (any letter case of the scheme); false for others.
// Throws what the path conversion throws.
bool isCaseOnlyRename(const IURI& from, const IURI& to);

// Gives the file or folder at `from` the name of `to` by way of a free sibling name:
// Windows renames to a new letter case in one step, but Wine answers success and keeps
// the old name. False, the entry keeping its old name, when Windows refuses a step.
// Raises nothing.
bool renameThroughSibling(const String& from, const String& to);
// The same for two "file" URIs. Throws what the path conversion throws.
bool renameThroughSibling(const IURI& from, const IURI& to);

}  // namespace ovra::win32
