#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Helpers of the icon tests: ".ico" files written at test time, the pixels of an icon
// read back, a count of the process's live GDI objects.
namespace testsupport {

struct IconImage {
  int side;         // width and height in pixels
  uint32_t colour;  // every pixel, 0xAARRGGBB
};

// An icon file with one 32-bit image per entry.
inline void writeIconFile(const std::wstring& path, const std::vector<IconImage>& images) {
  std::vector<unsigned char> bytes;
  auto put16 = [&bytes](uint32_t v) {
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(0);
  put16(1);
  put16(static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    const uint32_t maskRow = static_cast<uint32_t>((image.side + 31) / 32 * 4);
    const uint32_t size = 40 + image.side * image.side * 4 + maskRow * image.side;
    bytes.push_back(static_cast<unsigned char>(image.side));
    bytes.push_back(static_cast<unsigned char>(image.side));
    bytes.push_back(0);
    bytes.push_back(0);
    put16(1);
    put16(32);
    put32(size);
    put32(offset);
    offset += size;
  }
  for (const IconImage& image : images) {
    const int maskRow = (image.side + 31) / 32 * 4;
    put32(40);
    put32(static_cast<uint32_t>(image.side));
    put32(static_cast<uint32_t>(image.side * 2));  // XOR and AND masks
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int i = 0; i < image.side * image.side; ++i) put32(image.colour);
    bytes.insert(bytes.end(), static_cast<size_t>(maskRow * image.side), 0);
  }
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// The colour pixels of an icon, top row first, as 0xAARRGGBB; empty when the icon has no
// colour bitmap.
inline std::vector<uint32_t> pixelsOf(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return {};
  std::vector<uint32_t> pixels;
  BITMAP bitmap = {};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format,
              DIB_RGB_COLORS);
    DeleteDC(dc);
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return pixels;
}

// Wine hands out the slots of a process's GDI handle table most recently freed first,
// then the never used ones in order. Taking many probes empties the free list, so the
// highest probe's slot tells how many slots stay taken by live objects. (USER handles
// are shared with every other process of the session: no such count for them.)
inline int liveGdiObjects() {
  constexpr int kProbes = 1000;
  std::vector<HBRUSH> probes;
  int highest = 0;
  for (int i = 0; i < kProbes; ++i) {
    probes.push_back(CreateSolidBrush(0));
    const UINT_PTR handle = reinterpret_cast<UINT_PTR>(probes.back());
    highest = std::max(highest, static_cast<int>(LOWORD(handle)));
  }
  for (HBRUSH probe : probes) DeleteObject(probe);
  return highest - kProbes;
}

// The handle still names an icon.
inline bool isIcon(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return true;
}

}  // namespace testsupport
