#include "streams/win32/CPathes.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CURIFormatError.h"
#include "core/win32/WindowsVersion.h"
#include "streams/uri/CURI.h"
#include "streams/uri/URICodec.h"

namespace ovra::win32 {

namespace {

using Position = IString::Position;

// Windows counts MAX_PATH in UTF-16 units; from this many on a path gets the long form.
// It stays below MAX_PATH (260) so that a file name may still be added to a folder path.
constexpr int kLongPathUnits = 240;
constexpr DWORD kEnvironmentBufferUnits = 32000;

String absent() {
  return String(String::Null());
}

int unitsOf(const String& text) {
  return toWCharString(text)->byteLength() / static_cast<int>(sizeof(wchar_t));
}

[[noreturn]] void throwLongPathError(const String& path) {
  throw CError(String("Error: Windows path is longer than MAX_PATH and the limit cannot be "
                      "circumvented (path='") +
                   path + "').",
               absent());
}

// Whether the leading "/" of a decoded path goes: before a drive (/c:/x is c:\x) and
// after a host (the path then follows the share). Otherwise it stays, so that a rooted
// path without a drive (/dir/f.txt) stays rooted (\dir\f.txt).
bool dropsLeadingSlash(const String& path, bool underHost) {
  return underHost || path->charAt(2) == L':';
}

// The Windows path of a "file" URI or a URI without a scheme (isPath true), or the
// answer for another scheme (isPath false). The null string when the URI has neither
// path nor host.
String nativeForm(const IURI& uri, bool textForOtherSchemes, bool& isPath) {
  isPath = false;
  if (uri.isEmpty()) return String::copyOf(L"", 0);
  if (uri.hasScheme() && !uri.isScheme(String(L"file"))) {
    String text;
    return textForOtherSchemes ? uri.toString(text) : String::copyOf(L"", 0);
  }
  isPath = true;
  const String host = uri.getHost();
  const bool underHost = !host->isEmpty();
  String path = uri.getPath();
  if (path->startsWith(L"/") && dropsLeadingSlash(path, underHost)) path = path.substring(1);
  if (underHost) path = String(L"\\\\") + host + L"\\" + (path->isNull() ? String() : path);
  if (path->isNull()) return path;
  return String(
      path->replaceAll(static_cast<unsigned int>(L'/'), static_cast<unsigned int>(L'\\')));
}

bool holdsZero(const String& path) {
  return !path->find(0u, 0).isEnd();
}

// A rooted path below a drive or a share without dot segments; ".." that would climb
// above the root stays at the root, as Windows keeps it there (c:\..\x is c:\x). Left
// to the URI, such a ".." would take the drive or the share away instead.
String withoutClimbs(const String& rootedPath) {
  String path = removeDotSegments(rootedPath);
  while (path->startsWith(L"/../")) path = path.substring(3);
  if (path->equals(L"/..", 0, -1)) path = path.substring(0, 1);
  return path;
}

String withLongForm(const String& path) {
  if (unitsOf(path) < kLongPathUnits) return path;
  if (!isWindowsNT()) throwLongPathError(path);
  if (path->startsWith(L"\\\\")) return path.substring(2).prepend(L"\\\\?\\UNC\\");
  if (path->charAt(1) == L':') return path.prepend(L"\\\\?\\");
  throwLongPathError(path);
}

}  // namespace

P<CPathes> CPathes::create() {
  return P<CPathes>::adopt(new CPathes());
}

String CPathes::uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  bool isPath = false;
  const String native = nativeForm(uri, textForOtherSchemes, isPath);
  if (!isPath || native->isNull()) return native;
  // Windows would end the path at the zero and act on another file.
  if (holdsZero(native)) throw CURIFormatError(&uri);
  return withLongForm(native);
}

P<IURI> CPathes::nativePathToURI(const String& path) {
  const String none = absent();
  String text = path;
  if (text->startsWith(L"\\\\?\\")) {
    text = text.substring(4);
    if (text->startsWith(L"UNC\\")) text = text.substring(4).prepend(L"\\\\");
  }
  text =
      String(text->replaceAll(static_cast<unsigned int>(L'\\'), static_cast<unsigned int>(L'/')));
  if (!text->startsWith(L"//")) {
    if (text->charAt(1) != L':')
      return P<IURI>::adopt(new CURI(none, text, none, none, none, none, none));
    if (text->charAt(2) == L'/') text = text.substring(0, 2) + withoutClimbs(text.substring(2));
    return P<IURI>::adopt(new CURI(String(L"file"), text.prepend(L"/"), String::copyOf(L"", 0),
                                   none, none, none, none));
  }
  const Position slash = text->find(static_cast<unsigned int>(L'/'), 2);
  if (slash.isEnd())
    return P<IURI>::adopt(
        new CURI(String(L"file"), none, text.substring(2), none, none, none, none));
  String underHost = text.substring(slash, Position::end());
  const Position share = underHost->find(static_cast<unsigned int>(L'/'), 1);
  if (!share.isEnd())
    underHost = underHost.substring(Position(), share) +
                withoutClimbs(underHost.substring(share, Position::end()));
  return P<IURI>::adopt(new CURI(String(L"file"), underHost, text.substring(2, slash.charIndex),
                                 none, none, none, none));
}

bool CPathes::exists(const IURI& uri) {
  bool isPath = false;
  const String native = nativeForm(uri, false, isPath);
  if (!isPath || native->isEmpty() || holdsZero(native)) return false;
  const String wide = toWCharString(withLongForm(native));
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (isWindowsNT() ? FILE_SHARE_DELETE : 0);
  HANDLE file = CreateFileW(static_cast<const wchar_t*>(wide->data()), 0, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool CPathes::checkFileName(const String& name, String& invalidCharacters) {
  bool valid = true;
  Position pos;
  const int length = name->length();
  for (int i = 0; i < length; ++i) {
    const unsigned int c = name->nextChar(pos);
    // U+0000 is tested first: wcschr would find it as the terminator of the set.
    const bool forbidden =
        c != 0 && c < 0x80 && std::wcschr(L"\"*/:<>?\\|", static_cast<wchar_t>(c)) != nullptr;
    if (!forbidden) continue;
    valid = false;
    const wchar_t found[1] = {static_cast<wchar_t>(c)};
    const String character = String::copyOf(found, 1);
    invalidCharacters =
        invalidCharacters->isEmpty() ? character : invalidCharacters + L", " + character;
  }
  return valid;
}

String CPathes::expandEnvironmentStrings(const String& text) {
  const String wide = toWCharString(text);
  std::vector<wchar_t> buffer(kEnvironmentBufferUnits);
  const DWORD needed = ExpandEnvironmentStringsW(static_cast<const wchar_t*>(wide->data()),
                                                 buffer.data(), kEnvironmentBufferUnits);
  // A result that does not fit is reported with the size it needs and is not written.
  if (needed == 0 || needed > kEnvironmentBufferUnits)
    throw CError(String("error expanding environmental string"), absent());
  return String::copyOf(buffer.data());
}

String CPathes::unexpandEnvironmentStrings(const String& path) {
  const String wide = toWCharString(path);
  std::vector<wchar_t> buffer(kEnvironmentBufferUnits);
  if (!PathUnExpandEnvStringsW(static_cast<const wchar_t*>(wide->data()), buffer.data(),
                               kEnvironmentBufferUnits))
    throw CError(String("error unexpanding environmental string"), absent());
  return String::copyOf(buffer.data());
}

}  // namespace ovra::win32
