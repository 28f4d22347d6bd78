#pragma once

#include <windows.h>

#include <atomic>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/win32/IPathes.h"
#include "text/String.h"

namespace ovra {
class IProgressListener;
}

namespace ovra::win32 {

// The changes that the Windows file system makes to files and folders named by "file"
// URIs: native copies, deletions for good or to the recycle bin, and new folders. Paths
// come from the owner's path converter; a path that holds "*" or "?" (outside the "\\?\"
// prefix) is refused, since Windows would act on every match. Any thread may use it;
// it keeps no state but the owner's cancel flag.
//
//   CFileOperations files(CPathes::create(), &cancelCopies);
//   files.deleteFolderTree(folderURI, false);
class CFileOperations : public CObject {
public:
  // `cancelCopies` belongs to the owner and outlives the object; a copy that runs while
  // it is TRUE stops.
  CFileOperations(P<IPathes> pathConverter, BOOL* cancelCopies);

  // Copies one file between two "file" URIs. With overwrite the copy is written to a
  // temporary sibling of the destination, which takes the destination's place only once
  // it is whole: a stopped or failed copy leaves an existing destination as it was.
  // Without a listener CopyFileW copies; with one CopyFileExW, whose progress routine
  // tells the listener (done, total); where the system's CopyFileExW does not drive that
  // routine, the file is copied in blocks, the listener hearing (done, total) before the
  // first and after each. A false answer or the cancel flag stops the copy, which leaves
  // no partial file and returns normally. Throws CInvalidArgError for an empty or folder
  // URI, a path that cannot be converted or one with wildcards;
  // CMethodNotImplementedError ("CFileSystem::copyFile") when either URI's scheme is not
  // "file"; CFileError "Error copying file '%SRC%' to '%DEST%' (%MSG%)." when Windows
  // fails (also when the destination exists and overwrite is false, and, with
  // overwrite, when it is read-only, held open or the source itself); CError "The file
  // '%FILE%' cannot be replaced: %ERRORDESC%" when the whole copy cannot take the
  // destination's place; and what the listener throws.
  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener);
  // Deletes a file for good (a read-only one too) or, undoable, to the recycle bin.
  // False for an empty URI, another scheme than "file" and a missing file. Throws
  // CError "Error deleting the file '%FILE%' (%MSG%)." when Windows refuses,
  // CInvalidArgError for wildcards or, undoable, for a path that is not an absolute
  // path on a drive, and what the path converter throws (CURIFormatError for U+0000).
  bool deleteFile(const IURI& uri, bool undoable);
  // Deletes an empty folder, or, undoable, the folder with its contents to the recycle
  // bin. Throws as deleteFile, with "Error deleting the folder '%FOLDER%' (%MSG%)."
  bool deleteFolder(const IURI& uri, bool undoable);
  // Deletes a folder with everything in it, or, undoable, to the recycle bin. Links
  // (junctions, symbolic links) inside are removed themselves, never what they point
  // at. Throws as deleteFile and deleteFolder; what was deleted before stays deleted.
  bool deleteFolderTree(const IURI& uri, bool undoable);
  // Creates the folder and its missing ancestors; true when it made the folder, false
  // when it existed and failIfExists is false. Throws CError "Error creating the folder
  // '%DIR%' (%MSG%)." when Windows refuses, when the folder exists and failIfExists is
  // true, for a path without separator and for a drive that does not exist; and
  // CInvalidArgError for wildcards.
  bool createFolder(const IURI& uri, bool failIfExists);

  // The deletions for good on native paths; false when there was nothing to delete.
  // They throw the errors of deleteFile, deleteFolder and deleteFolderTree.
  bool deleteFilePath(const String& path);
  bool deleteFolderPath(const String& path);
  bool deleteFolderTreePath(const String& path);
  // The deletion of deleteFolderTreePath that goes on past what cannot be deleted (a file
  // held open): that stays, with the folders that hold it, and everything else goes.
  // True when nothing is left. Raises nothing.
  bool deleteFolderTreeLeniently(const String& path) noexcept;
  // Moves the file or folder to the recycle bin; false when it was not there. Throws as
  // deleteFile with undoable true, with the message "Error deleting the file '%FILE%'
  // (shell error %d)."
  bool shellDelete(const IURI& uri);

protected:
  // Whether the entry at `path` with these attributes is a link, which the tree walk
  // removes without entering: every reparse point.
  virtual bool isLink(const String& path, DWORD attributes);
  // Removes the link itself; `folder` for a link that Windows lists as a folder.
  virtual bool removeLink(const String& path, bool folder);
  // CopyFileExW, which the copies with a listener call; a stand-in may take its place
  // where the system's own cannot show what Windows does.
  virtual BOOL copyFileEx(const wchar_t* source, const wchar_t* destination,
                          LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel, DWORD flags);

private:
  // The native path of a "file" URI (or of one without scheme). Throws
  // CInvalidArgError naming `method` for a path with wildcards, and what the path
  // converter throws.
  String nativePathOf(const IURI& uri, const char* method) const;
  // Copies the file to `destination`, which must not exist yet, as copyFile describes
  // for the listener; false when the copy was stopped. A failed copy leaves no
  // destination behind. Throws the errors of copyFile.
  bool copyToNewFile(const String& source, const String& destination, IProgressListener* listener,
                     const IURI& sourceURI, const IURI& destinationURI);
  // The copy through copyFileEx and its progress routine.
  bool copyWithProgressRoutine(const String& source, const String& destination,
                               IProgressListener* listener, const IURI& sourceURI,
                               const IURI& destinationURI);
  // The block copy where copyFileEx does not drive its progress routine.
  bool copyInBlocks(const String& source, const String& destination, IProgressListener* listener,
                    const IURI& sourceURI, const IURI& destinationURI);
  // Whether copyFileEx calls its progress routine and stops when the routine says so.
  // Found out at the first copy that needs it.
  bool copyFileExDrivesProgress();
  // Copies a small file in the temporary folder through copyFileEx with a routine that
  // stops the copy at its first call.
  bool probeCopyFileEx();
  // The tree walk of the two tree deletions; `lenient` goes on past failures.
  bool deleteTree(const String& folderPath, bool lenient);

  P<IPathes> pathConverter;
  BOOL* cancelCopies;
  // What copyFileExDrivesProgress found: 0 not asked yet, 1 yes, 2 no.
  std::atomic<int> progressDriven;
};

}  // namespace ovra::win32
