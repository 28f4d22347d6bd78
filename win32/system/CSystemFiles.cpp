#include "win32/system/CSystem.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/registry/Services.h"
#include "core/win32/outputDebugString.h"
#include "streams/IInStream.h"
#include "streams/IOutStream.h"
#include "streams/manager/OpenStream.h"
#include "streams/uri/CURI.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/CFileOperations.h"
#include "win32/filesystem/CFileTimes_win.h"
#include "win32/filesystem/CopyErrors.h"
#include "win32/filesystem/CStopRecorder.h"
#include "win32/filesystem/FolderNames.h"
#include "win32/filesystem/IFileObject.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/IProgressListener.h"
#include "win32/filesystem/NestedPaths.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/filesystem/files/FindEntry.h"
#include "win32/system/SystemPaths.h"

namespace ovra::win32 {

namespace {

constexpr int kAsideNameAttempts = 100;
// copyToLocalFile's numbered names: at most this many are tried.
constexpr int kNumberedNameAttempts = 1000;
constexpr size_t kLocalCopyBufferSize = 65536;
constexpr int32_t kLocalCopyReadSize = 65535;
constexpr DWORD kGrowingSourceWaitMs = 250;

// A move to another volume, which Windows makes by a copy and a deletion of the source:
// here the copy is one of the file system's, which tells the listener its progress
// and replaces a destination only once it is whole. False when the listener stopped
// the copy; the source then stays. A source that cannot be deleted after the copy
// stays, as Windows leaves it, and the debugger output tells. Throws what the copy
// throws.
bool moveAcrossVolumes(IFileSystem& files, const IURI& source, const IURI& destination,
                       bool overwrite, IProgressListener* listener) {
  const P<CStopRecorder> recorder =
      listener ? P<CStopRecorder>::adopt(new CStopRecorder(listener)) : P<CStopRecorder>();
  files.copyFile(source, destination, overwrite, recorder.get());
  if (recorder && recorder->stopped) return false;
  try {
    files.deleteFile(source, false);
  } catch (const CError&) {
    String text;
    const String line = String("CSystem::moveFile -> the source '") + source.toString(text) +
                        L"' could not be deleted\n";
    outputDebugString(wideData(toWCharString(line)));
  }
  return true;
}

}  // namespace

bool CSystem::exists(const IURI& uri) {
  if (uri.isScheme(String(L"file"))) return pathConverter->exists(uri);
  return getFileSystemManager()->isFile(uri);
}

bool CSystem::isFolder(const IURI& uri) {
  if (!uri.isScheme(String(L"file"))) return getFileSystemManager()->isFolder(uri);
  String path = uriToNativePath(uri, false);
  if (path->isNull()) return false;
  if (!path->startsWith(L"\\\\?\\")) {
    // "\." after the name: only a folder answers.
    path = withSeparator(path, L'\\') + L".";
  } else if (endsWithSeparator(path) && !path->endsWith(":\\")) {
    path = path.substring(0, path->length() - 1);
  }
  const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t CSystem::getFileSize(const IURI& uri) {
  if (!uri.isScheme(String("file"))) return getFileSystemManager()->getFileSize(uri);
  WIN32_FIND_DATAW record;
  if (!findEntry(uriToNativePath(uri, false), record)) throw CFileNotFoundError(uri);
  return static_cast<int64_t>((static_cast<uint64_t>(record.nFileSizeHigh) << 32) |
                              record.nFileSizeLow);
}

P<IFileInformation> CSystem::getFileInformation(const IURI& uri) {
  if (uri.isScheme(String("file"))) return ownFileSystem->getFileInformation(uri);
  return getFileSystemManager()->getFileInformation(uri);
}

void CSystem::moveFile(const IURI& source, const IURI& destination, bool overwrite,
                       IProgressListener* listener) {
  if (!bothFileURIs(source, destination)) {
    getFileSystemManager()->moveFile(source, destination, overwrite, listener);
    return;
  }
  const P<IProgressListener> held(listener);
  const int64_t size = getFileSize(source);
  const String from = nativePathOrThrow(source);
  const String to = nativePathOrThrow(destination);
  const char* key = "ovra.CSystem.MoveFileFailed";
  const char* text = "Error moving file '%SRC%' to '%DEST%'.";
  // Told to stop, the move leaves the source where it is, as a stopped copy does.
  if (listener && !listener->onProgress(0, size)) return;
  if (isCaseOnlyRename(from, to)) {
    if (!renameThroughSibling(from, to)) throwCopyOrMoveError(key, text, source, destination);
    if (listener) listener->onProgress(size, size);
    return;
  }
  // Replacing renames over the old file, which goes only once the new one is in place.
  const DWORD flags = overwrite ? MOVEFILE_REPLACE_EXISTING : 0;
  bool moved = MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), flags) != FALSE;
  const DWORD error = moved ? ERROR_SUCCESS : GetLastError();
  if (!moved && overwrite && error == ERROR_ACCESS_DENIED) {
    // A read-only file is replaced as well; it keeps its flag when the move fails.
    const DWORD attributes = GetFileAttributesW(wideOf(to).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      SetFileAttributesW(wideOf(to).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      moved = MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), flags) != FALSE;
      if (!moved) SetFileAttributesW(wideOf(to).c_str(), attributes);
    }
  }
  if (!moved && error == ERROR_NOT_SAME_DEVICE) {
    try {
      if (!moveAcrossVolumes(*ownFileSystem, source, destination, overwrite, listener)) return;
    } catch (const CFileError&) {
      throwCopyOrMoveError(key, text, source, destination);
    }
    moved = true;
  }
  if (!moved) throwCopyOrMoveError(key, text, source, destination);
  if (listener) listener->onProgress(size, size);
}

void CSystem::moveFile(const IURI& source, const IURI& destination, bool overwrite) {
  moveFile(source, destination, overwrite, nullptr);
}

void CSystem::moveFolder(const IURI& source, const IURI& destination, bool overwrite) {
  if (!bothFileURIs(source, destination)) {
    getFileSystemManager()->moveFolder(source, destination, overwrite);
    return;
  }
  const char* key = "ovra.CSystem.MoveFolderFailed";
  const char* text = "Error moving folder '%SRC%' to '%DEST%'.";
  const String from = nativePathOrThrow(source);
  const String to = nativePathOrThrow(destination);
  // A new letter case of its own name is a rename, whatever overwrite says.
  if (isCaseOnlyRename(from, to)) {
    if (!renameThroughSibling(from, to)) throwCopyOrMoveError(key, text, source, destination);
    return;
  }
  // A folder cannot go into itself, and replacing its own ancestor would delete it.
  if (arePathsNested(from, to)) throwCopyOrMoveError(key, text, source, destination);
  if (MoveFileW(wideOf(from).c_str(), wideOf(to).c_str())) return;
  const DWORD error = GetLastError();
  if (!overwrite || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
    throwCopyOrMoveError(key, text, source, destination);
  }
  // The old folder steps aside under a free name beside it, and goes for good only
  // once the new one is in place; a failed move puts it back.
  const String destinationPath = endsWithSeparator(to) ? to.substring(0, to->length() - 1) : to;
  String aside;
  bool stepped = false;
  for (int attempt = 0; attempt < kAsideNameAttempts && !stepped; ++attempt) {
    CStringFormat name{String("%s.old-%08X")};
    name.doString(destinationPath);
    name.doInt(getRandomNumberGenerator()->next(), false);
    aside = name.getString();
    stepped = MoveFileW(wideOf(destinationPath).c_str(), wideOf(aside).c_str()) != FALSE;
    const DWORD asideError = GetLastError();
    if (!stepped && asideError != ERROR_FILE_EXISTS && asideError != ERROR_ALREADY_EXISTS) break;
  }
  if (!stepped) throwCopyOrMoveError(key, text, source, destination);
  if (!MoveFileW(wideOf(from).c_str(), wideOf(destinationPath).c_str())) {
    MoveFileW(wideOf(aside).c_str(), wideOf(destinationPath).c_str());
    throwCopyOrMoveError(key, text, source, destination);
  }
  // The move is done. What of the old folder will not go (a file in it held open) stays
  // under its aside name, which the debugger output tells.
  BOOL noCancel = FALSE;
  CFileOperations oldFolder(pathConverter, &noCancel);
  if (!oldFolder.deleteFolderTreeLeniently(aside)) {
    outputDebugString(wideOf(String("CSystem::moveFolder -> the old folder '") + aside +
                             L"' could not be deleted entirely\n")
                          .c_str());
  }
}

void CSystem::copyFile(const IURI& source, const IURI& destination, bool overwrite,
                       IProgressListener* listener) {
  if (bothFileURIs(source, destination)) {
    ownFileSystem->copyFile(source, destination, overwrite, listener);
  } else {
    getFileSystemManager()->copyFile(source, destination, overwrite, listener);
  }
}

void CSystem::copyFile(const IURI& source, const IURI& destination, bool overwrite) {
  copyFile(source, destination, overwrite, nullptr);
}

P<IURI> CSystem::copyToLocalFile(const IURI& folderURI, const IURI& uri,
                                 IProgressListener* listener) {
  if (uri.getScheme() == String(L"file")) return createURI(uri);
  // A folder URI without its final "/" names the folder all the same: the copy goes in.
  const P<IURI> inside = asFolderURI(folderURI);
  const IURI& folder = *inside;
  const P<CMersenneTwisterRandomNumberGenerator> numbers =
      CMersenneTwisterRandomNumberGenerator::create();
  getSystem()->createFolder(folder, false);
  const P<IFileObject> item = getFileSystemManager()->getFileObject(uri);
  if (!item) return P<IURI>();
  const String name = makeValidFileName(item->getName(), String(L"_"));
  P<IURI> target = localFileIn(folder, name);
  if (!target) {
    throw CInvalidArgError(String("no file name in the folder: '") + name + "'",
                           String("CSystem::copyToLocalFile"), this, nullptr);
  }
  const IString::Position dot = name->findLast(".", -1);
  const String stem = dot.isEnd() ? name : name.substring(IString::Position(), dot);
  const String extension = dot.isEnd() ? String() : name.substring(dot, IString::Position::end());
  for (int attempt = 0; getSystem()->exists(*target); ++attempt) {
    if (attempt == kNumberedNameAttempts) {
      throw CError(CStringFormat(String("no free name for local filecopy: uri: %s"))
                       .pushString(uri.toASCIIString())
                       .getString(),
                   String(String::Null()));
    }
    CStringFormat candidate{String("%s-%d%s")};
    candidate.doString(stem);
    candidate.doInt((numbers->next() >> 1) % 100000, false);
    candidate.doString(extension);
    target = localFileIn(folder, candidate.getString());
  }
  const P<IInStream> in = openInStream(uri, IStreamFactory::kShareRead);
  if (!in) {
    throw CError(CStringFormat(String("could not open in stream for local filecopy: uri: %s"))
                     .pushString(uri.toASCIIString())
                     .getString(),
                 String(String::Null()));
  }
  const P<IOutStream> out =
      openOutStream(*target, IStreamFactory::kShareNone, IStreamFactory::kCreateAlways, false);
  if (!out) {
    throw CError(
        CStringFormat(String("could not open target out stream for local filecopy: uri: %s"))
            .pushString(target->toASCIIString())
            .getString(),
        String(String::Null()));
  }
  std::vector<char> buffer(kLocalCopyBufferSize);
  while (!in->isEOF()) {
    const int32_t count = in->readLax(buffer.data(), kLocalCopyReadSize);
    if (listener && count > 0 &&
        !listener->onFileProgress(name, in->getPosition(), in->getSize())) {
      // The partial copy stays, as a cancelled download does.
      out->close();
      return P<IURI>();
    }
    if (count == 0) {
      // The source may still be growing.
      Sleep(kGrowingSourceWaitMs);
      continue;
    }
    out->write(buffer.data(), count);
  }
  // The copy is whole only once its stream is closed.
  out->close();
  in->close();
  return target;
}

bool CSystem::deleteFile(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFile(uri, false);
}

bool CSystem::deleteFileToRecycleBin(const IURI& uri) {
  return fileSystemFor(uri)->deleteFile(uri, true);
}

bool CSystem::deleteFolder(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFolder(uri, false);
}

bool CSystem::deleteFolderTree(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFolderTree(uri, false);
}

bool CSystem::deleteFolderToRecycleBin(const IURI& uri) {
  return fileSystemFor(uri)->deleteFolder(uri, true);
}

bool CSystem::createFolder(const IURI& uri, bool failIfExists) {
  return fileSystemFor(uri)->createFolder(uri, failIfExists);
}

P<IFileTimes> CSystem::getFileTimes(const IURI& uri) {
  return P<IFileTimes>::adopt(new CFileTimes(uri));
}

P<IURI> CSystem::composeURI(const IURI& uri, const IURI& sourceBase, const IURI& targetBase) {
  const auto isAbsoluteFolder = [](const IURI& base) {
    return !base.isEmpty() && !base.isRelative() && base.isFolder();
  };
  if (uri.isEmpty()) return P<IURI>();
  if (!uri.isRelative() && !isAbsoluteFolder(sourceBase)) return P<IURI>();
  if (!isAbsoluteFolder(targetBase)) return P<IURI>();
  P<IURI> composed = uri.clone();
  if (!composed->isRelative()) {
    composed->makeRelativeTo(sourceBase);
    if (!composed->isRelative()) return P<IURI>();
  }
  const String none{String::Null()};
  if (targetBase.isScheme(String(L"file")) && sourceBase.getScheme() != targetBase.getScheme()) {
    // Each character that a Windows path cannot hold becomes its escape, and the "%"
    // of every escape a "_", so that the path names a file and never a pattern.
    String path = composed->getPath();
    if (path->startsWith(L"/")) path = path.substring(1);
    path = makeValidPath(path, none, false).replaceAll(String("%"), String("_"));
    composed = makeURI(String::Null(), path);
  }
  if ((targetBase.isScheme(String(L"wpd")) || targetBase.isScheme(String(L"wmd"))) &&
      targetBase.hasFragment()) {
    String path = composed->getPath();
    if (path->startsWith(L"/")) path = path.substring(1);
    composed =
        P<IURI>::adopt(new CURI(none, path, none, none, none, none, targetBase.getFragment()));
  }
  composed->resolve(targetBase);
  // A reference with ".." segments, or one with an authority of its own, would land
  // outside the target tree.
  if (!composed->contains(targetBase) || composed->getAuthority() != targetBase.getAuthority()) {
    return P<IURI>();
  }
  return composed;
}

IFileSystem* CSystem::fileSystemFor(const IURI& uri) {
  if (uri.isScheme(String(L"file"))) return ownFileSystem.get();
  return getFileSystemManager().get();
}

bool CSystem::bothFileURIs(const IURI& source, const IURI& destination) {
  return source.isScheme(String(L"file")) && destination.isScheme(String(L"file"));
}

String CSystem::nativePathOrThrow(const IURI& uri) {
  const String path = uriToNativePath(uri, false);
  if (path->isNull()) {
    throw CInvalidArgError(String(String::Null()), String(String::Null()), nullptr, nullptr);
  }
  return path;
}

P<IURI> CSystem::localFileIn(const IURI& folder, const String& name) {
  // The name stays one literal segment: its "%", "#" and "?" are escaped, never read.
  if (name->isEmpty() || name == String(L".") || name == String(L"..")) return P<IURI>();
  P<IURI> file = makeURI(String::Null(), name);
  file->resolve(folder);
  const P<IURI> parent = file->getParent();
  if (!parent || parent->getPath() != folder.getPath() || !file->contains(folder)) {
    return P<IURI>();
  }
  return file;
}

}  // namespace ovra::win32
