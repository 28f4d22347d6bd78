#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/CItemIDList.h"

// Between the shell's item ID lists, Windows paths and "file" URIs, for the Windows file
// system, its volumes and the shell's objects.
//
//   P<IURI> file = toFileURI(*shellUri);  // file:///C:/music/ for a folder of drive C
//   P<IURI> desktop = specialFolderURI(CSIDL_DESKTOP);  // shellid:/

namespace ovra::win32 {

// The "file" form of a "file" or "shellid" URI: a copy of a "file" URI; for a "shellid"
// URI the path of its item (a folder URI when the URI is one, and always for the
// desktop). Throws CURITypeNotSupportedError for another scheme, what uriToItemIDList
// throws for a malformed "shellid" URI, and CError "The ITEMIDLIST does not refer to a
// path." for an item that has no file-system path.
P<IURI> toFileURI(const IURI& uri);

// The file-system path of an absolute list; `folder` makes it end in a separator.
// Throws CError "The ITEMIDLIST does not refer to a path." when the item has none.
String idListToPath(const CItemIDList& list, bool folder);

// The "file" URI of idListToPath's path. Throws as idListToPath.
P<IURI> idListToFileURI(const CItemIDList& list, bool folder);

// The "shellid" folder URI of a special folder (a CSIDL value); "shellid:/" when the
// shell has no such folder.
P<IURI> specialFolderURI(int csidl);

}  // namespace ovra::win32
