#include "streams/win32/CPathes.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CURIFormatError.h"
#include "core/win32/WindowsVersion.h"
#include "streams/uri/CURI.h"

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

// The conversions work on UTF-16 units rather than through string edits, which drop an
// unpaired surrogate unit (a name that Windows holds like any other).
std::wstring unitsOf(const String& text) {
  const String wide = toWCharString(text);
  return std::wstring(static_cast<const wchar_t*>(wide->data()),
                      static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t));
}

String stringOf(const std::wstring& units) {
  return String::copyOf(units.data(), static_cast<int>(units.size()));
}

void replaceUnits(std::wstring& text, wchar_t what, wchar_t with) {
  for (wchar_t& c : text)
    if (c == what) c = with;
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

[[noreturn]] void throwLongPathError(const std::wstring& path) {
  throw CError(String("Error: Windows path is longer than MAX_PATH and the limit cannot be "
                      "circumvented (path='") +
                   stringOf(path) + "').",
               absent());
}

// Whether the leading "/" of a decoded path goes: before a drive (/c:/x is c:\x) and
// after a host (the path then follows the share). Otherwise it stays, so that a rooted
// path without a drive (/dir/f.txt) stays rooted (\dir\f.txt).
bool dropsLeadingSlash(const std::wstring& path, bool underHost) {
  return underHost || (path.size() > 2 && path[2] == L':');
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
  const String decoded = uri.getPath();
  if (decoded->isNull() && !underHost) return decoded;
  std::wstring path = unitsOf(decoded);
  if (startsWith(path, L"/") && dropsLeadingSlash(path, underHost)) path.erase(0, 1);
  if (underHost) path = L"\\\\" + unitsOf(host) + L"\\" + path;
  replaceUnits(path, L'/', L'\\');
  return stringOf(path);
}

bool holdsZero(const String& path) {
  return !path->find(0u, 0).isEnd();
}

String withLongForm(const String& text) {
  const std::wstring path = unitsOf(text);
  if (path.size() < static_cast<size_t>(kLongPathUnits)) return text;
  if (!isWindowsNT()) throwLongPathError(path);
  if (startsWith(path, L"\\\\")) return stringOf(L"\\\\?\\UNC\\" + path.substr(2));
  if (path.size() > 1 && path[1] == L':') return stringOf(L"\\\\?\\" + path);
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
  std::wstring text = unitsOf(path);
  if (startsWith(text, L"\\\\?\\")) {
    text.erase(0, 4);
    if (startsWith(text, L"UNC\\")) text.replace(0, 4, L"\\\\");
  }
  replaceUnits(text, L'\\', L'/');
  // A "file" URI built from parts keeps ".." below the drive or the share, as Windows does.
  if (!startsWith(text, L"//")) {
    if (text.size() < 2 || text[1] != L':') return makeURI(String::Null(), stringOf(text));
    return P<IURI>::adopt(new CURI(String(L"file"), stringOf(L"/" + text), String::copyOf(L"", 0),
                                   none, none, none, none));
  }
  const size_t slash = text.find(L'/', 2);
  if (slash == std::wstring::npos)
    return P<IURI>::adopt(
        new CURI(String(L"file"), none, stringOf(text.substr(2)), none, none, none, none));
  return P<IURI>::adopt(new CURI(String(L"file"), stringOf(text.substr(slash)),
                                 stringOf(text.substr(2, slash - 2)), none, none, none, none));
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
