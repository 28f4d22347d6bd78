#pragma once

#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/uri/CURI.h"
#include "text/String.h"
#include "win32/filesystem/IFileObjectCursor.h"

namespace ovra::win32 {

// A walk over the entries of a folder that has a Windows path, in the order the file
// system gives them, without "." and "..". The cursor is the current entry: its file
// object operations answer from the entry's directory record, and it stands on the
// first entry from the start (the first next() reports that entry without moving).
// One thread at a time.
//
//   CFileSystemFolderCursor songs(*folderUri, String("*.flac"));
//   while (songs.next()) play(songs.getURI());
class CFileSystemFolderCursor : public CObject, public virtual IFileObjectCursor {
public:
  // A cursor over the entries of the folder whose names match the pattern; a null or
  // empty pattern matches every entry. The entries' URIs lie in the folder, also when
  // its URI lacks the final "/". A folder that cannot be searched gives an empty
  // cursor. Throws
  // CInvalidArgError for a pattern that could reach outside the folder (one holding
  // "\", "/", ":" or ".."), and what the path conversion throws.
  CFileSystemFolderCursor(const IURI& folder, const String& pattern);
  ~CFileSystemFolderCursor() override;
  CFileSystemFolderCursor(const CFileSystemFolderCursor&) = delete;
  CFileSystemFolderCursor& operator=(const CFileSystemFolderCursor&) = delete;

  bool next() override;
  // A cursor over the entries of the current entry. Throws CError "The file object is
  // not a folder." (localized under "ovra.win32.CFileSystemFolderCursor.notAFolder")
  // when the entry is a file.
  P<IFileObjectCursor> getChildCursor() override;

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool hasSubFolders() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  int64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // Throws CFileNotFoundError or CError (the system's text) when Windows refuses; the
  // entry then keeps its old time.
  void setCreationTime(int64_t time) override;
  // Hidden, read-only and, for a junction or symbolic link, kFileObjectLink.
  int getAttributes() override;
  // Throws as setCreationTime.
  void setAttributes(int flags) override;
  // A new URI per call: the folder's URI and the entry's name, with a trailing "/" for
  // a folder.
  P<IURI> getURI() override;
  // Looked up once per state for each entry; null when the shell has none.
  P<IURI> getIcon(bool open) override;
  // Always the null string: entries are not looked up by type.
  String getTypeName() override;

  // getAttributes of a search record.
  static int attributesOf(const WIN32_FIND_DATAW& entry);

private:
  // Moves to the next record; false (and the search closed) when there is none.
  bool advance();
  void skipDots();
  bool isOnEntry() const { return search != INVALID_HANDLE_VALUE; }

  CURI folder;
  WIN32_FIND_DATAW record;
  HANDLE search;
  bool first;
  bool iconLookedUp[2];
  P<IURI> icons[2];
};

}  // namespace ovra::win32
