#include "win32/filesystem/icons/CWin32IconHandleURI.h"

#include <cstdint>

#include "text/NumberText.h"

namespace ovra::win32 {

namespace {

String absent() {
  return String(String::Null());
}

String handlePath(HICON handle) {
  const auto value = static_cast<long long>(reinterpret_cast<uintptr_t>(handle));
  return String(L"/") + int64ToString(value);
}

}  // namespace

CWin32IconHandleURI::CWin32IconHandleURI(HICON handle)
    : CURI(String(L"winHandle"), handlePath(handle), absent(), absent(), absent(), absent(),
           absent()),
      handle(handle) {}

CWin32IconHandleURI::~CWin32IconHandleURI() {
  if (handle) DestroyIcon(handle);
}

HICON CWin32IconHandleURI::detachIcon() const {
  HICON detached = handle;
  handle = nullptr;
  return detached;
}

}  // namespace ovra::win32
