#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"
#include "win32/filesystem/CItemIDList.h"

// "shellid" URIs: the text form of absolute item ID lists, for shell items that have no
// file-system path. Each item is one path segment holding its data bytes (not its size)
// in lower-case hexadecimal; the desktop (a null or empty list) is "shellid:/".
//
//   P<IURI> uri = itemIDListToURI(list, true);   // shellid:/1f50/2f433a/
//   P<CItemIDList> again = uriToItemIDList(*uri);

namespace ovra::win32 {

// The "shellid" URI of `list`; `folder` asks for a trailing "/". A first item without
// data bytes makes the path begin with "//", so an empty authority goes before it
// ("shellid:////1f50"). A last item without data bytes reads back as the folder "/" and
// is lost; the shell makes no such items.
P<IURI> itemIDListToURI(const CItemIDList& list, bool folder);

// The item ID list of a "shellid" URI; "shellid:/" gives a null list, which stands for
// the desktop. Hex digits may be of either case. Throws CURITypeNotSupportedError for
// another scheme (a relative URI has none); CURIFormatError when the URI names a host or
// user, the path does not begin with "/", a segment holds more than 65,533 bytes or the
// items' sizes add up to more than 65,535 bytes; CParseError "Error parsing hex data."
// for a segment that is not an even number of hex digits.
P<CItemIDList> uriToItemIDList(const IURI& uri);

}  // namespace ovra::win32
