#include "win32/filesystem/files/CFileInformation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors/CFileNotFoundError.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLibrary.h"
#include "win32/filesystem/files/CFileVersion.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

P<IURI> uriOf(const std::wstring& path) {
  return nativePathToURI(String::copyOf(path.c_str()));
}

// The eight strings in the order of the interface.
std::vector<std::wstring> stringsOf(const IFileInformation& info) {
  return {wide(info.getCompanyName()),     wide(info.getLegalCopyright()),
          wide(info.getLegalTrademarks()), wide(info.getOriginalFilename()),
          wide(info.getProductName()),     wide(info.getProductVersion()),
          wide(info.getFileDescription()), wide(info.getInternalName())};
}

const std::vector<std::wstring> kNoStrings(8);

VS_FIXEDFILEINFO fixedInfo(DWORD ms, DWORD ls) {
  VS_FIXEDFILEINFO info = {};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = ms;
  info.dwFileVersionLS = ls;
  return info;
}

TEST(CFileVersionTest, TheFourNumbersComeFromTheFixedFileInformation) {
  const CFileVersion version(fixedInfo(MAKELONG(5, 2), MAKELONG(7, 300)));
  EXPECT_EQ(version.getMajor(), 2);
  EXPECT_EQ(version.getMinor(), 5);
  EXPECT_EQ(version.getBuild(), 300);
  EXPECT_EQ(version.getRevision(), 7);
  EXPECT_EQ(version.getSuffix(), 0);
  EXPECT_EQ(version.getKind(), 5);
  EXPECT_EQ(textOf(version), L"2.5.300.7");
  EXPECT_EQ(textOf(CFileVersion(fixedInfo(0xFFFFFFFF, 0))), L"65535.65535.0.0");
}

TEST(CFileInformationTest, TheVersionResourceIsReadInItsFirstTranslation) {
  const std::wstring path = testsupport::besideTestProgram(L"version_probe.dll");
  CFileInformation info(*uriOf(path));
  EXPECT_EQ(stringsOf(info),
            (std::vector<std::wstring>{L"Acme # 100% M\u00fcller", L"(C) 2001 Acme", L"",
                                       L"version_probe.dll", L"Probe", L"1.2.3.4",
                                       L"A probe with a version", L"probe"}));
  P<IVersion> version = info.getFileVersion();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(textOf(*version), L"2.5.300.7");
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(info.getFileSize(), data.nFileSizeLow);
  ASSERT_NE(info.getFileTimes(), nullptr);
  EXPECT_GT(info.getFileTimes()->getLastWriteTime(), 0);
}

TEST(CFileInformationTest, TheSystemsOwnLibrariesHaveVersions) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  CFileInformation info(*uriOf(std::wstring(system) + L"\\kernel32.dll"));
  ASSERT_NE(info.getFileVersion(), nullptr);
  EXPECT_GT(info.getFileVersion()->getMajor(), 0);
}

TEST(CFileInformationTest, AFileWithoutAVersionResourceHasItsSizeAndTimesOnly) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\notes #1 \u00e4.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "twelve bytes", 12, &written, nullptr);
  CloseHandle(file);
  CFileInformation info(*uriOf(path));
  EXPECT_EQ(stringsOf(info), kNoStrings);
  EXPECT_EQ(info.getFileVersion(), nullptr);
  EXPECT_EQ(info.getFileSize(), 12);
  EXPECT_GT(info.getFileTimes()->getLastWriteTime(), 0);

  EXPECT_THROW(CFileInformation(*uriOf(path + L".missing")), CFileNotFoundError);
}

// One node of a version resource: header (length, value length, type), key, value and
// children, each aligned to 4 bytes as Windows lays them out.
struct Node {
  std::wstring key;
  WORD type = 0;
  std::vector<BYTE> value;
  WORD valueLength = 0;
  std::vector<Node> children;
};

void align(std::vector<BYTE>& bytes) {
  while (bytes.size() % 4) bytes.push_back(0);
}

void append(std::vector<BYTE>& bytes, const void* data, size_t count) {
  const BYTE* from = static_cast<const BYTE*>(data);
  for (size_t i = 0; i < count; ++i) bytes.push_back(from[i]);
}

std::vector<BYTE> encode(const Node& node) {
  std::vector<BYTE> bytes;
  const WORD header[3] = {0, node.valueLength, node.type};
  append(bytes, header, sizeof header);
  append(bytes, node.key.c_str(), (node.key.size() + 1) * sizeof(wchar_t));
  align(bytes);
  append(bytes, node.value.data(), node.value.size());
  for (const Node& child : node.children) {
    align(bytes);
    const std::vector<BYTE> encoded = encode(child);
    append(bytes, encoded.data(), encoded.size());
  }
  const WORD length = static_cast<WORD>(bytes.size());
  std::memcpy(bytes.data(), &length, sizeof length);
  return bytes;
}

// A text value of `text` (no terminator added) whose length field says `units`.
Node text(const std::wstring& name, const std::wstring& text, WORD units) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.data());
  return Node{name, 1, std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t)), units, {}};
}

Node translation(WORD valueLength) {
  const WORD pairs[2] = {0x0409, 0x04b0};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(pairs);
  return Node{
      L"VarFileInfo",
      1,
      {},
      0,
      {Node{L"Translation", 0, std::vector<BYTE>(bytes, bytes + sizeof pairs), valueLength, {}}}};
}

Node strings(std::vector<Node> values) {
  return Node{L"StringFileInfo", 1, {}, 0, {Node{L"040904b0", 1, {}, 0, std::move(values)}}};
}

Node root(std::vector<Node> children, WORD fixedLength = sizeof(VS_FIXEDFILEINFO)) {
  const VS_FIXEDFILEINFO info = fixedInfo(MAKELONG(0, 3), MAKELONG(0, 1));
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&info);
  return Node{L"VS_VERSION_INFO", 0, std::vector<BYTE>(bytes, bytes + fixedLength), fixedLength,
              std::move(children)};
}

// A copy of the probe whose version resource is replaced by the given bytes.
std::wstring probeWithResource(const testsupport::TempFolder& folder, const std::wstring& name,
                               std::vector<BYTE> resource) {
  const std::wstring path = folder.path() + L"\\" + name;
  EXPECT_TRUE(
      CopyFileW(testsupport::besideTestProgram(L"version_probe.dll").c_str(), path.c_str(), TRUE));
  HANDLE update = BeginUpdateResourceW(path.c_str(), TRUE);
  EXPECT_NE(update, nullptr);
  EXPECT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), resource.data(),
                              static_cast<DWORD>(resource.size())));
  EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
  return path;
}

// Hostile version resources: values whose length fields reach past the resource, a
// last value without its terminator, missing parts, a resource longer than its bytes.
// What lies outside the resource is never read; what is broken reads as absent.
TEST(CFileInformationTest, ABrokenVersionResourceNeverReadsPastItsBytes) {
  testsupport::TempFolder folder;
  std::vector<BYTE> tooLong =
      encode(root({translation(4), strings({text(L"CompanyName", L"Acme", 5)})}));
  tooLong[0] = 0xF0;
  tooLong[1] = 0xFF;
  struct Case {
    const wchar_t* name;
    std::vector<BYTE> resource;
    std::wstring company;
    std::wstring product;
    bool version;
  };
  const std::vector<Case> cases = {
      {L"good.dll",
       encode(
           root({translation(4), strings({text(L"CompanyName", std::wstring(L"Acme\0", 5), 5),
                                          text(L"ProductName", std::wstring(L"Probe\0", 6), 6)})})),
       L"Acme", L"Probe", true},
      // Read up to a terminator, the value would take in what follows the resource.
      {L"no terminator.dll",
       encode(root({translation(4), strings({text(L"CompanyName", std::wstring(L"Acme\0", 5), 5),
                                             text(L"ProductName", L"Prob", 4)})})),
       L"Acme", L"Prob", true},
      {L"length lies.dll",
       encode(root({translation(4), strings({text(L"CompanyName", std::wstring(L"Acme\0", 5), 5),
                                             text(L"ProductName", L"Prob", 0x7FFF)})})),
       L"Acme", L"", true},
      {L"no strings.dll", encode(root({translation(4)})), L"", L"", true},
      {L"half translation.dll",
       encode(
           root({translation(2), strings({text(L"CompanyName", std::wstring(L"Acme\0", 5), 5)})})),
       L"", L"", true},
      {L"short fixed info.dll",
       encode(root({translation(4), strings({text(L"CompanyName", std::wstring(L"Acme\0", 5), 5)})},
                   8)),
       L"", L"", false},
      {L"too long.dll", tooLong, L"", L"", false},
  };
  for (const Case& c : cases) {
    const std::wstring path = probeWithResource(folder, c.name, c.resource);
    CFileInformation info(*uriOf(path));
    EXPECT_EQ(wide(info.getCompanyName()), c.company) << c.name;
    EXPECT_EQ(wide(info.getProductName()), c.product) << c.name;
    EXPECT_EQ(info.getFileVersion() != nullptr, c.version) << c.name;
    if (c.version) {
      EXPECT_EQ(textOf(*info.getFileVersion()), L"3.0.1.0") << c.name;
    }
  }
}

}  // namespace
}  // namespace ovra::win32
