#include "audio/common/CBaseDirectories.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "win32/system/ISystem.h"

namespace tvx2::common {
namespace {

using ovra::CURI;
using ovra::IURI;
using ovra::P;
using ovra::String;

std::wstring text(const IURI& uri) {
  String out;
  uri.toString(out);
  return static_cast<const wchar_t*>(ovra::toWCharString(out)->data());
}

TEST(CBaseDirectoriesTest, TheTemporaryDirectoryIsTheSystemsTemporaryFolder) {
  P<CBaseDirectories> directories = CBaseDirectories::create();
  P<IURI> temp = directories->getTempDirectory();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(text(*temp), text(*ovra::getSystem()->getTempFolder()));
  EXPECT_EQ(text(*temp).back(), L'/');
  EXPECT_EQ(directories->getTempDirectory(), temp) << "shared, not copied";
  EXPECT_EQ(directories->getDirectory2(), nullptr);
  EXPECT_EQ(directories->getDirectory3(), nullptr);
}

TEST(CBaseDirectoriesTest, TheSettersKeepACopy) {
  P<CBaseDirectories> directories = CBaseDirectories::create();
  using Setter = void (IBaseDirectories::*)(const P<IURI>&);
  using Getter = P<IURI> (IBaseDirectories::*)();
  struct Case {
    Setter set;
    Getter get;
  };
  for (const Case& c :
       {Case{&IBaseDirectories::setTempDirectory, &IBaseDirectories::getTempDirectory},
        Case{&IBaseDirectories::setDirectory2, &IBaseDirectories::getDirectory2},
        Case{&IBaseDirectories::setDirectory3, &IBaseDirectories::getDirectory3}}) {
    P<CURI> folder = P<CURI>::adopt(new CURI(String(L"file:///C:/cache/")));
    (directories.get()->*c.set)(P<IURI>(folder));
    P<IURI> kept = (directories.get()->*c.get)();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept.get(), static_cast<IURI*>(folder.get()));
    *folder = CURI(String(L"file:///C:/other/"));
    EXPECT_EQ(text(*kept), L"file:///C:/cache/") << "later changes stay with the caller";
    EXPECT_THROW((directories.get()->*c.set)(P<IURI>()), ovra::CInvalidArgError);
    EXPECT_EQ((directories.get()->*c.get)(), kept) << "a refused URI changes nothing";
  }
}

}  // namespace
}  // namespace tvx2::common
