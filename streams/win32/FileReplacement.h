#pragma once

#include "core/object/P.h"
#include "streams/IURI.h"

// Replacing a file by a new version without a moment in which it is missing or partly
// written: the new version goes to a temporary sibling first, which then takes the
// file's place in one rename, so a failed write leaves the old file as it was.
//
//   P<IURI> temp = temporarySiblingOf(*uri);
//   ... write temp, flush it, close it ...
//   replaceFile(*uri, *temp);

namespace ovra::win32 {

// A "file" URI in the folder of the "file" URI `file`, with a name that no other writer
// picks: the file's name, the process id, a counter and ".tmp". Throws what
// uriToNativePath throws (CError, CURIFormatError).
P<IURI> temporarySiblingOf(const IURI& file);

// Moves `replacement` over `file`, which need not exist (MoveFileExW, replacing and
// written through). Throws CError with the system's text when Windows refuses (the file
// is open without delete sharing, or access is denied), and what uriToNativePath throws.
void replaceFile(const IURI& file, const IURI& replacement);

// Deletes the file when it can, for clean-ups on the way out of a failure: raises nothing.
void deleteFileQuietly(const IURI& file) noexcept;

// Deletes the temporary siblings of `file` (the names that temporarySiblingOf gives, in
// any letter case) whose writing process no longer runs: what a writer killed in the
// middle left behind. Those of running processes, this one among them, stay. Raises
// nothing: a sibling that cannot be deleted stays too.
void deleteStaleSiblingsOf(const IURI& file) noexcept;

}  // namespace ovra::win32
