#include "win32/filesystem/icons/IconLoader.h"

#include <cstdint>
#include <limits>

#include "core/errors/uriToNativePathViaSystem.h"
#include "text/NumberText.h"
#include "text/String.h"
#include "win32/filesystem/icons/CWin32IconHandleURI.h"

namespace ovra::win32 {

namespace {

constexpr unsigned long long kMaxHandleValue = std::numeric_limits<uintptr_t>::max();

const wchar_t* wide(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

// The text of a decoded URI path without its leading "/".
String withoutLeadingSlash(const String& path) {
  return path->startsWith(L"/") ? path.substring(1) : path;
}

// A module of the process: LoadImageW would read the resource directory at whatever
// address the URI names.
HMODULE loadedModule(const String& authority) {
  if (authority->isNull() || authority->isEmpty()) return GetModuleHandleW(nullptr);
  const long long value = parseInt64(authority);
  if (value <= 0 || static_cast<unsigned long long>(value) > kMaxHandleValue) return nullptr;
  const auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(value));
  wchar_t name[MAX_PATH];
  return GetModuleFileNameW(module, name, MAX_PATH) != 0 ? module : nullptr;
}

HICON loadModuleResource(const IURI& uri, int width, int height, UINT loadFlags) {
  const String path = uri.getPath();
  if (path->isNull()) return nullptr;
  const HMODULE module = loadedModule(uri.getAuthority());
  if (!module) return nullptr;
  const String name = toWCharString(String(withoutLeadingSlash(path)->replaceAll(
      static_cast<unsigned int>(L'*'), static_cast<unsigned int>(L'#'))));
  return static_cast<HICON>(LoadImageW(module, wide(name), IMAGE_ICON, width, height, loadFlags));
}

HICON takeHandle(const IURI& uri) {
  // The URI that made the handle hands it over: the new owner is the caller.
  if (auto* carrier = dynamic_cast<const CWin32IconHandleURI*>(&uri)) {
    if (HICON handle = carrier->detachIcon()) return handle;
  }
  const String path = uri.getPath();
  if (path->isNull()) return nullptr;
  const unsigned long long value = parseUInt64(withoutLeadingSlash(path));
  if (value == 0 || value > kMaxHandleValue) return nullptr;
  // A number from a text is no proof of ownership: the caller gets a copy, and CopyIcon
  // refuses what is no icon.
  return CopyIcon(reinterpret_cast<HICON>(static_cast<uintptr_t>(value)));
}

HICON loadFile(const IURI& uri, int width, int height, UINT loadFlags) {
  const String path = uriToNativePathViaSystem(uri, false);
  if (path->isNull() || path->isEmpty()) return nullptr;
  return static_cast<HICON>(LoadImageW(nullptr, wide(toWCharString(path)), IMAGE_ICON, width,
                                       height, loadFlags | LR_LOADFROMFILE));
}

}  // namespace

HICON loadIconFromURI(const IURI& uri, int width, int height, UINT loadFlags) {
  if (uri.isScheme(String(L"winModRes"))) return loadModuleResource(uri, width, height, loadFlags);
  if (uri.isScheme(String(L"winHandle"))) return takeHandle(uri);
  return loadFile(uri, width, height, loadFlags);
}

}  // namespace ovra::win32
