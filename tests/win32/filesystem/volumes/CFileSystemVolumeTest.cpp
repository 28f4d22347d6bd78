#include "win32/filesystem/volumes/CFileSystemVolume.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collections/IEnum.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "streams/uri/CURI.h"
#include "tests/support/StringConversions.h"
#include "win32/filesystem/CVolumeManager.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

const wchar_t* const kVolumeC = L"\\\\?\\Volume{00000000-0000-0000-0000-000000000043}\\";

// A volume manager on a Windows that has none of the functions bound by name.
class CBareVolumeManager : public CVolumeManager {
public:
  CBareVolumeManager() : CVolumeManager(nullptr) {}
};

// A volume that asks Windows through a bare volume manager.
class CBareVolume : public CFileSystemVolume {
public:
  explicit CBareVolume(const wchar_t* root)
      : CFileSystemVolume(String(root), CBareVolumeManager()) {}
};

P<IURI> uri(const wchar_t* text) {
  return P<IURI>::adopt(new CURI(String(text)));
}

std::vector<std::wstring> texts(const P<IEnum>& items) {
  std::vector<std::wstring> result;
  while (items->hasMore()) {
    String text;
    result.push_back(wide(dynamic_cast<const IURI&>(*items->next()).toString(text)));
  }
  return result;
}

class CFileSystemVolumeTest : public ::testing::Test {
protected:
  // The shell parses the "shellid" URIs of some cases.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(CFileSystemVolumeTest, IdsAreTheVolumeNameOrTheRootWindowsGivesNoNameFor) {
  const std::wstring withoutBackslash(kVolumeC, wcslen(kVolumeC) - 1);
  struct Case {
    std::wstring made;
    std::wstring id;
  } const cases[] = {
      {L"osfs:" + withoutBackslash, std::wstring(L"osfs:") + kVolumeC},
      {std::wstring(L"osfs:") + kVolumeC, std::wstring(L"osfs:") + kVolumeC},
      {L"C:\\", std::wstring(L"osfs:") + kVolumeC},
      {L"osfs:C:", std::wstring(L"osfs:") + kVolumeC},
      // No volume is mounted there, so the names stay.
      {L"C:\\windows\\", L"osfs:C:\\windows\\"},
      {L"\\\\server\\share\\", L"osfs:\\\\server\\share\\"},
  };
  for (const Case& c : cases) {
    CFileSystemVolume volume(String(c.made.c_str()));
    EXPECT_EQ(wide(volume.getId()), c.id) << c.made;
  }
  // Without the name lookup every root is its own id.
  EXPECT_EQ(wide(CBareVolume(L"C:\\").getId()), L"osfs:C:\\");
}

TEST_F(CFileSystemVolumeTest, AsksWindowsForLabelAndSpace) {
  CFileSystemVolume volume(String(L"C:\\"));
  wchar_t label[MAX_PATH + 1] = {};
  ASSERT_TRUE(
      GetVolumeInformationW(L"C:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(wide(volume.getLabel()), label);
  EXPECT_GT(volume.getFreeSpace(), 0);
  EXPECT_GT(volume.getAvailableSpace(), 0);
  EXPECT_EQ(wide(volume.getDeviceLocation()), L"");  // Wine's device tree is empty

  CFileSystemVolume gone(String(L"osfs:Q:"));
  EXPECT_THROW(gone.getLabel(), CFileNotFoundError);
  EXPECT_THROW(gone.getFreeSpace(), CFileNotFoundError);
  EXPECT_EQ(wide(gone.getDeviceLocation()), L"");
}

TEST_F(CFileSystemVolumeTest, MountPointsAreFolderURIs) {
  EXPECT_EQ(texts(CFileSystemVolume(String(L"C:\\")).getMountPoints()),
            std::vector<std::wstring>{L"file:///C:/"});
  // Without the volume's own list, the drive letters whose root is the stored name, in
  // exactly its spelling.
  EXPECT_EQ(texts(CBareVolume(L"C:\\").getMountPoints()),
            std::vector<std::wstring>{L"file:///C:/"});
  EXPECT_TRUE(texts(CBareVolume(L"c:\\").getMountPoints()).empty());
}

TEST_F(CFileSystemVolumeTest, AnswersForTheDriveThatHoldsTheURI) {
  // The volume itself does not matter: each answer is about the URI's drive.
  CFileSystemVolume volume(String(L"\\\\server\\share\\"));
  CVolumeManager volumes;
  // A drive letter in lower case is the same drive.
  for (const wchar_t* text :
       {L"file:///C:/", L"file:///C:/windows/system32/", L"file:///c:/x.txt"}) {
    EXPECT_EQ(volume.getDriveType(uri(text)), static_cast<uint32_t>(DRIVE_FIXED)) << text;
    EXPECT_FALSE(volume.isCDROM(uri(text))) << text;
    EXPECT_FALSE(volume.isNetworkDrive(uri(text))) << text;
    EXPECT_EQ(volume.isRemovable(uri(text)), volumes.isRemovable(String(L"C:\\"))) << text;
    EXPECT_EQ(wide(volume.getSerialNumber(uri(text))),
              wide(volumes.getSerialNumber(String(L"C:\\"))))
        << text;
  }
  // The desktop and the computer's folders have the drive of their path.
  EXPECT_EQ(volume.getDriveType(uri(L"shellid:/")), static_cast<uint32_t>(DRIVE_FIXED));

  // A host is a network location without asking; a share or the root is on no drive.
  for (const wchar_t* text : {L"file://server/share/a.txt", L"file:///", L"file:"}) {
    EXPECT_EQ(volume.isNetworkDrive(uri(text)), text[7] == L's') << text;
    EXPECT_EQ(volume.getDriveType(uri(text)), 0u) << text;
    EXPECT_FALSE(volume.isRemovable(uri(text))) << text;
    EXPECT_FALSE(volume.isCDROM(uri(text))) << text;
    EXPECT_TRUE(volume.getSerialNumber(uri(text))->isNull()) << text;
  }
  EXPECT_THROW(volume.getDriveType(uri(L"http://host/a")), CURITypeNotSupportedError);
  EXPECT_THROW(volume.getSerialNumber(uri(L"http://host/a")), CURITypeNotSupportedError);
}

}  // namespace
}  // namespace ovra::win32
