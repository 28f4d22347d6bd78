#include "win32/filesystem/files/CFileInformation.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "core/registry/Services.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/filesystem/files/CFileVersion.h"
#include "win32/system/ISystem.h"

namespace ovra::win32 {

namespace {

// A version resource as GetFileVersionInfoW copies it, queried only within the bytes
// that the resource says it has: a value that reaches past them is taken as absent.
class CVersionBlock {
public:
  // False when the file has no readable version resource, or its length does not fit.
  bool read(const wchar_t* path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size < sizeof(WORD)) return false;
    bytes.assign(size, 0);
    if (!GetFileVersionInfoW(path, handle, size, bytes.data())) return false;
    // The resource begins with its own length; what follows it is the system's scratch.
    WORD length;
    std::memcpy(&length, bytes.data(), sizeof length);
    if (length < sizeof(WORD) || length > size) return false;
    end = bytes.data() + length;
    return true;
  }

  // The value of a sub-block with its length in bytes; null when it is absent or does
  // not lie within the resource.
  const BYTE* query(const wchar_t* subBlock, size_t unitSize, size_t& byteCount) {
    void* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(bytes.data(), subBlock, &value, &units) || !value) return nullptr;
    const BYTE* start = static_cast<const BYTE*>(value);
    if (start < bytes.data() || start > end) return nullptr;
    byteCount = static_cast<size_t>(units) * unitSize;
    if (byteCount > static_cast<size_t>(end - start)) return nullptr;
    return start;
  }

  // A string value up to its terminator; empty when absent or out of bounds.
  String queryString(const wchar_t* subBlock) {
    size_t byteCount = 0;
    const BYTE* value = query(subBlock, sizeof(wchar_t), byteCount);
    if (!value) return String();
    std::vector<wchar_t> text(byteCount / sizeof(wchar_t) + 1, L'\0');
    std::memcpy(text.data(), value, byteCount - byteCount % sizeof(wchar_t));
    return String::copyOf(text.data());
  }

private:
  std::vector<BYTE> bytes;
  const BYTE* end = nullptr;
};

// The string names in the order of the members they fill.
constexpr const wchar_t* kStringNames[] = {
    L"CompanyName", L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
    L"ProductName", L"ProductVersion", L"FileDescription", L"InternalName",
};

}  // namespace

CFileInformation::CFileInformation(const IURI& uri) : size(0) {
  readVersionResource(uri);
  size = getSystem()->getFileSize(uri);
  times = getSystem()->getFileTimes(uri);
}

void CFileInformation::readVersionResource(const IURI& uri) {
  CVersionBlock block;
  if (!block.read(CWideText(uriToNativePath(uri, false)).get())) return;

  size_t byteCount = 0;
  const BYTE* fixed = block.query(L"\\", 1, byteCount);
  if (!fixed || byteCount < sizeof(VS_FIXEDFILEINFO)) return;
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, fixed, sizeof info);
  version = P<IVersion>::adopt(new CFileVersion(info));

  const BYTE* translation = block.query(L"\\VarFileInfo\\Translation", 1, byteCount);
  if (!translation || byteCount < 2 * sizeof(WORD)) return;
  WORD language;
  WORD codePage;
  std::memcpy(&language, translation, sizeof language);
  std::memcpy(&codePage, translation + sizeof language, sizeof codePage);

  String* members[] = {&companyName, &legalCopyright, &legalTrademarks, &originalFilename,
                       &productName, &productVersion, &fileDescription, &internalName};
  for (size_t i = 0; i < sizeof members / sizeof members[0]; ++i) {
    wchar_t subBlock[80];
    std::swprintf(subBlock, sizeof subBlock / sizeof subBlock[0],
                  L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, kStringNames[i]);
    *members[i] = block.queryString(subBlock);
  }
}

String CFileInformation::getCompanyName() const {
  return companyName;
}

String CFileInformation::getLegalCopyright() const {
  return legalCopyright;
}

String CFileInformation::getLegalTrademarks() const {
  return legalTrademarks;
}

String CFileInformation::getOriginalFilename() const {
  return originalFilename;
}

String CFileInformation::getProductName() const {
  return productName;
}

String CFileInformation::getProductVersion() const {
  return productVersion;
}

String CFileInformation::getFileDescription() const {
  return fileDescription;
}

String CFileInformation::getInternalName() const {
  return internalName;
}

P<IVersion> CFileInformation::getFileVersion() const {
  return version;
}

int64_t CFileInformation::getFileSize() const {
  return size;
}

P<IFileTimes> CFileInformation::getFileTimes() const {
  return times;
}

}  // namespace ovra::win32
