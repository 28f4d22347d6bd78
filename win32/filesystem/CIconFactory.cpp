#include "win32/filesystem/CIconFactory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/errors/CParseError.h"
#include "core/errors/localize.h"
#include "core/errors/uriToNativePathViaSystem.h"
#include "core/win32/WindowsVersion.h"
#include "streams/base64/Base64.h"
#include "streams/uri/CURI.h"
#include "text/CStringFormat.h"
#include "text/NumberText.h"
#include "win32/filesystem/icons/CIcon.h"
#include "win32/filesystem/icons/IconLoader.h"

namespace ovra::win32 {

namespace {

struct StandardIcon {
  const wchar_t* before;  // before Windows NT 6.0
  const wchar_t* since;   // Windows NT 6.0 and later
};

constexpr StandardIcon kStandardIcons[] = {
    {L"winresicon:shell32.dll,-1", L"winresicon:shell32.dll,-1"},
    {L"winresicon:shell32.dll,-2", L"winresicon:imageres.dll,-2"},
    {L"winresicon:shell32.dll,-3", L"winresicon:imageres.dll,-15"},
    {L"winresicon:shell32.dll,-4", L"winresicon:imageres.dll,-5"},
    {L"winresicon:shell32.dll,-5", L"winresicon:imageres.dll,-4"},
    {L"winresicon:shell32.dll,-18", L"winresicon:imageres.dll,-25"},
    {L"winresicon:shell32.dll,-236", L"winresicon:imageres.dll,-113"},
    {L"winresicon:shell32.dll,-44", L"winresicon:imageres.dll,-1024"},
    {L"winresicon:shell32.dll,-242", L"winresicon:shell32.dll,-242"},
    {L"winresicon:shell32.dll,-299", L"winresicon:shell32.dll,-299"},
    {L"winresicon:shell32.dll,-302", L"winresicon:imageres.dll,-61"},
    {L"winresicon:shell32.dll,-319", L"winresicon:shell32.dll,-319"},
    {L"winresicon:explorer.exe,-101", L"winresicon:explorer.exe,-101"},
};
constexpr int kStandardIconCount = sizeof kStandardIcons / sizeof kStandardIcons[0];

// Width and height before the pixels of packed icon data.
constexpr int64_t kEmbeddedHeaderBytes = 8;

String absent() {
  return String(String::Null());
}

const wchar_t* wide(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

String textOf(const IURI& uri) {
  String text;
  return uri.toString(text);
}

[[noreturn]] void throwLoadError(const IURI& uri) {
  const String text = localize(String("ovra.gui.win32.CIconFactory.loadIcon"),
                               String("Error loading icon '%URI%'."));
  throw CError(text.replaceAll(String("%URI%"), textOf(uri)), absent());
}

// The Windows path of a "file" URI with this path and host (an empty host is none).
String nativePathOf(const String& path, const String& host) {
  const CURI file(String(L"file"), path, host->isEmpty() ? absent() : host, absent(), absent(),
                  absent(), absent());
  return toWCharString(uriToNativePathViaSystem(file, false));
}

bool isNoPath(const String& path) {
  return path->isNull() || path->isEmpty();
}

HICON extractSmallIcon(const String& path, int index) {
  if (isNoPath(path)) return nullptr;
  HICON small = nullptr;
  const UINT found = ExtractIconExW(wide(path), index, nullptr, &small, 1);
  // UINT_MAX: no such file; with index -1 the count of icons comes back and no icon.
  if (found == 0 || found == UINT_MAX) return nullptr;
  return small;
}

HICON extractResourceIcon(const IURI& uri) {
  const String path = uri.getPath();
  String module = path;
  int index = 0;
  const IString::Position comma = path->find(static_cast<unsigned int>(L','), IString::Position());
  if (!comma.isEnd()) {
    module = path.substring(IString::Position(), comma);
    try {
      index = parseInt(path.substring(path->advance(comma, 1), IString::Position::end()));
    } catch (const CParseError&) {
      index = 0;
    }
  }
  HICON icon = extractSmallIcon(nativePathOf(module, absent()), index);
  if (!icon) {
    CStringFormat format(
        String("CIconFactory::loadIcon: ResourceIcon with URI: %s could not be loaded"));
    format.doString(textOf(uri));
    throw CError(format.getString(), absent());
  }
  return icon;
}

// Width and height as the data says them, when they fit the pixels that follow exactly:
// the header is outside data and sizes nothing before it is checked.
bool readEmbeddedHeader(const unsigned char* data, int32_t length, int& width, int& height) {
  if (length < kEmbeddedHeaderBytes) return false;
  uint32_t w;
  int32_t h;
  std::memcpy(&w, data, 4);
  std::memcpy(&h, data + 4, 4);
  if (w < 1 || w > CIconFactory::kMaxEmbeddedSide) return false;
  if (h < 1 || h > CIconFactory::kMaxEmbeddedSide) return false;
  if (kEmbeddedHeaderBytes + int64_t{w} * h * 4 != length) return false;
  width = static_cast<int>(w);
  height = h;
  return true;
}

HICON iconFromPixels(const unsigned char* pixels, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HICON icon = nullptr;
  if (colour && bits && mask) {
    std::memcpy(bits, pixels, info.bmiHeader.biSizeImage);
    ICONINFO iconInfo = {};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmMask = mask;
    iconInfo.hbmColor = colour;
    // The icon gets copies of the bitmaps.
    icon = CreateIconIndirect(&iconInfo);
  }
  if (dc) DeleteDC(dc);
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return icon;
}

HICON loadEmbeddedIcon(const IURI& uri) {
  const String text = toCPString(uri.getPath());
  unsigned char* data = nullptr;
  int32_t length = 0;
  if (!decodeBase64(data, length, static_cast<const char*>(text->data()))) return nullptr;
  int width = 0;
  int height = 0;
  HICON icon = nullptr;
  if (readEmbeddedHeader(data, length, width, height)) {
    icon = iconFromPixels(data + kEmbeddedHeaderBytes, width, height);
  }
  std::free(data);
  return icon;
}

}  // namespace

CIconFactory::CIconFactory() : systemImageList(nullptr), newIcons(false) {
  std::vector<wchar_t> exe(2001, L'\0');
  GetModuleFileNameW(nullptr, exe.data(), 2000);
  SHFILEINFOW info = {};
  // With these flags the answer is the image list itself.
  systemImageList = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(exe.data(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  newIcons = isWindowsVersionAtLeast(6, 0, kNever, kNever);
}

P<CIconFactory> CIconFactory::create() {
  return P<CIconFactory>::adopt(new CIconFactory());
}

P<IIcon> CIconFactory::loadIcon(const IURI& uri) {
  HICON handle = nullptr;
  if (uri.isScheme(String(L"winsysicon"))) {
    handle = loadSystemIcon(uri);
  } else if (uri.isScheme(String(L"iconfile"))) {
    handle = loadIconFile(uri);
  } else if (uri.isScheme(String(L"winresicon"))) {
    handle = extractResourceIcon(uri);
  } else if (uri.isScheme(String(L"embeddedresourceicon"))) {
    handle = loadEmbeddedIcon(uri);
  } else {
    // Not LR_SHARED: a shared icon is the system's, and the icon object destroys its own.
    handle = loadIconFromURI(uri, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                             LR_DEFAULTCOLOR);
  }
  if (!handle) throwLoadError(uri);
  return CIcon::create(handle, true);
}

HICON CIconFactory::loadSystemIcon(const IURI& uri) const {
  const int index = parseInt(uri.getSchemeSpecificPart());
  return ImageList_GetIcon(systemImageList, index, ILD_TRANSPARENT);
}

HICON CIconFactory::loadIconFile(const IURI& uri) const {
  const String path = nativePathOf(uri.getPath(), uri.getHost());
  if (isNoPath(path)) return nullptr;
  const String fragment = uri.getFragment();
  if (fragment->isNull() || fragment->isEmpty() || fragment == String(L"-1")) {
    return static_cast<HICON>(LoadImageW(nullptr, wide(path), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
  }
  // LoadImageW takes no index: the icon of an index comes out of the module or icon file.
  int index = 0;
  try {
    index = parseInt(fragment);
  } catch (const CParseError&) {
    return nullptr;
  }
  return extractSmallIcon(path, index);
}

P<IURI> CIconFactory::getStandardIconURI(int kind) {
  const wchar_t* text = L"winresicon:shell32,-1";
  if (kind >= 0 && kind < kStandardIconCount) {
    text = newIcons ? kStandardIcons[kind].since : kStandardIcons[kind].before;
  }
  return P<IURI>::adopt(new CURI(String(text)));
}

P<IURI> CIconFactory::makeEmbeddedIconURI(const void* pixels, int bytesPerRow, int rows) {
  const char* method = "CIconFactory::makeEmbeddedIconURI";
  const int width = bytesPerRow < 0 ? 0 : bytesPerRow / 4;
  if (width < 1 || width > kMaxEmbeddedSide || rows < 1 || rows > kMaxEmbeddedSide) {
    throw CInvalidArgError(String("image size"), String(method), this, nullptr);
  }
  if (!pixels) throw CInvalidArgError(String("pixels"), String(method), this, nullptr);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> data(kEmbeddedHeaderBytes + rowBytes * rows);
  const uint32_t w = static_cast<uint32_t>(width);
  const int32_t h = rows;
  std::memcpy(data.data(), &w, 4);
  std::memcpy(data.data() + 4, &h, 4);
  // Only the pixels of each row: padding at the row ends would shift the rows after it.
  const auto* source = static_cast<const unsigned char*>(pixels);
  for (int row = 0; row < rows; ++row) {
    std::memcpy(data.data() + kEmbeddedHeaderBytes + rowBytes * row,
                source + static_cast<size_t>(bytesPerRow) * row, rowBytes);
  }
  char* text = encodeBase64(data.data(), static_cast<int32_t>(data.size()));
  if (!text) throw COutOfmemoryException(absent(), (data.size() * 8 + 5) / 6 + 1);
  const String path = String::copyOf(text);
  std::free(text);
  return P<IURI>::adopt(new CURI(String(L"embeddedresourceicon"), path, absent(), absent(),
                                 absent(), absent(), absent()));
}

}  // namespace ovra::win32
