#pragma once

#include "core/object/P.h"
#include "text/String.h"
#include "win32/filesystem/CItemIDList.h"

// Absolute item ID lists of the shell namespace, for the shell's file objects.
//
//   P<CItemIDList> desktop = specialFolderIdList(CSIDL_DESKTOP);
//   P<CItemIDList> music = pathToIdList(String(L"C:\\music"));

namespace ovra::win32 {

// The list of a path or name as the desktop parses it. Throws CError "Error obtaining
// ITEMIDLIST from path or name:..." when the shell refuses it.
P<CItemIDList> pathToIdList(const String& pathOrName);

// The list of a special folder (a CSIDL value); null when the shell has none.
P<CItemIDList> specialFolderIdList(int csidl);

}  // namespace ovra::win32
