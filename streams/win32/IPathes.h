#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The path converter between "file" URIs and Windows paths that the library's streams,
// stores, system object and file system use: a singleton reached through getPathes()
// (core/registry/Services.h). It keeps no state. Two conversions keep rules of their
// own: the plug-in reads a host's URI as hosts expect (audio/plugin/FlacFileUri.h), and
// "shellid" URIs reach paths through the shell's item ID lists
// (win32/filesystem/shell/ShellPaths.h).
//
//   P<IURI> uri = getPathes()->nativePathToURI(String(L"c:\\Music\\a b.flac"));
//   String path = getPathes()->uriToNativePath(*uri, false);  // c:\Music\a b.flac
class IPathes : public virtual IBase {
public:
  // The Windows path of a "file" URI or a URI without a scheme, in the long form from
  // 240 characters on; for any other scheme the URI's text when textForOtherSchemes is
  // true, else the empty string; the empty string for an empty URI. Throws CError when a
  // long path cannot take the long form (not Windows NT, or a relative path), and
  // CURIFormatError when the decoded path holds U+0000, which Windows would cut short.
  virtual String uriToNativePath(const IURI& uri, bool textForOtherSchemes) = 0;
  // A "file" URI for a drive or UNC path (long-path prefixes dropped), a relative URI
  // for any other path.
  virtual P<IURI> nativePathToURI(const String& path) = 0;
  // Whether a file can be opened at the URI's path; false for other schemes, for paths
  // that hold U+0000 and for folders. Throws CError as uriToNativePath does.
  virtual bool exists(const IURI& uri) = 0;
  // True when the name holds none of the characters Windows forbids in file names
  // (" * / : < > ? \ |); each one found is appended to invalidCharacters, after ", "
  // when invalidCharacters is not empty.
  virtual bool checkFileName(const String& name, String& invalidCharacters) = 0;
  // Every %NAME% reference replaced by the variable's value. Throws CError when the
  // system cannot expand the text or the result needs more than 32,000 characters.
  virtual String expandEnvironmentStrings(const String& text) = 0;
  // Known folder prefixes of the path replaced by %NAME% references. Throws CError when
  // the system reports failure.
  virtual String unexpandEnvironmentStrings(const String& path) = 0;
};

}  // namespace ovra
