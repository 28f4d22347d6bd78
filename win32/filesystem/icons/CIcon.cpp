#include "win32/filesystem/icons/CIcon.h"

#include <cstdlib>

namespace ovra::win32 {

CIcon::CIcon(HICON handle, bool owns) : handle(handle), owns(owns) {}

CIcon::~CIcon() {
  if (owns && handle) DestroyIcon(handle);
}

P<CIcon> CIcon::create(HICON handle, bool owns) {
  return P<CIcon>::adopt(new CIcon(handle, owns));
}

IconSize CIcon::getSize() const {
  ICONINFO info = {};
  GetIconInfo(handle, &info);
  BITMAP bitmap = {};
  IconSize size = {0, 0};
  if (info.hbmColor) {
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    size = {std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight)};
  } else if (info.hbmMask) {
    GetObjectW(info.hbmMask, sizeof bitmap, &bitmap);
    size = {std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight) / 2};
  }
  // GetIconInfo hands out copies of the icon's bitmaps.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}

HICON CIcon::getHandle() const {
  return handle;
}

}  // namespace ovra::win32
