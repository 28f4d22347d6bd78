#include "win32/filesystem/volumes/VolumeDeviceLocation.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StandInDevices.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using namespace testsupport::standin;
using testsupport::wide;

class VolumeDeviceLocationTest : public ::testing::Test {
protected:
  void SetUp() override {
    plantTree();
    // The volume of drive C sits on the disk (4 on 3); a second interface is the volume
    // on the root (5).
    tree.interfaces = {{L"\\\\?\\storage#volume#other", 5}, {L"C:\\", 4}};
  }

  std::wstring locationOfC() {
    CTestDeviceManager devices(standInFunctions());
    const String location = getVolumeDeviceLocation(devices, String(kVolumeC));
    EXPECT_FALSE(location->isNull());
    return wide(location);
  }
};

TEST_F(VolumeDeviceLocationTest, IsTheLocationOfTheDisksParent) {
  EXPECT_EQ(locationOfC(), L"Port_#0002.Hub_#0001");
  tree.properties[{3, SPDRP_CLASS}] = {REG_SZ, textBytes(L"diskdrive")};
  EXPECT_EQ(locationOfC(), L"Port_#0002.Hub_#0001");
}

TEST_F(VolumeDeviceLocationTest, IsEmptyWhereTheTreeDoesNotTell) {
  struct Case {
    const char* what;
    void (*change)();
  };
  const Case cases[] = {
      {"a parent of another class",
       [] {
         tree.properties[{3, SPDRP_CLASS}] = {REG_SZ, textBytes(L"Volume")};
       }},
      {"a class that is no text",
       [] {
         tree.properties[{3, SPDRP_CLASS}] = {REG_MULTI_SZ, textBytes(L"DiskDrive")};
       }},
      {"a location of 3 characters",
       [] {
         tree.properties[{2, SPDRP_LOCATION_INFORMATION}] = {REG_SZ, textBytes(L"USB")};
       }},
      {"no location",
       [] {
         tree.properties.erase({2, SPDRP_LOCATION_INFORMATION});
       }},
      {"a disk without parent", [] { tree.parents.erase(3); }},
      {"a volume without parent", [] { tree.parents.erase(4); }},
      {"no interface of the volume", [] { tree.interfaces.pop_back(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.change();
    EXPECT_EQ(locationOfC(), L"") << c.what;
  }
  SetUp();
  tree.properties[{2, SPDRP_LOCATION_INFORMATION}] = {REG_SZ, textBytes(L"Port")};
  EXPECT_EQ(locationOfC(), L"Port");
}

TEST_F(VolumeDeviceLocationTest, AnUnusableManagerTellsNothing) {
  CDeviceManager::Functions functions = standInFunctions();
  functions.getChild = nullptr;
  CTestDeviceManager devices(functions);
  EXPECT_EQ(wide(getVolumeDeviceLocation(devices, String(kVolumeC))), L"");
}

}  // namespace
}  // namespace ovra::win32
