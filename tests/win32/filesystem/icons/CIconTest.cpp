#include "win32/filesystem/icons/CIcon.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/IconFixtures.h"

namespace ovra::win32 {
namespace {

HICON monochromeIcon(int side) {
  std::vector<BYTE> masks(static_cast<size_t>(side * side / 8), 0);
  return CreateIcon(nullptr, side, side, 1, 1, masks.data(), masks.data());
}

HICON colourIcon(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  ICONINFO info = {TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

TEST(CIconTest, SizeOfColourAndMonochromeIcons) {
  // A monochrome icon has one bitmap: the AND mask above the XOR mask, twice as high.
  P<CIcon> mono = CIcon::create(monochromeIcon(32), true);
  EXPECT_EQ(mono->getSize().width, 32);
  EXPECT_EQ(mono->getSize().height, 32);
  P<CIcon> colour = CIcon::create(colourIcon(24, 20), true);
  EXPECT_EQ(colour->getSize().width, 24);
  EXPECT_EQ(colour->getSize().height, 20);
  P<CIcon> none = CIcon::create(nullptr, true);
  EXPECT_EQ(none->getSize().width, 0);
  EXPECT_EQ(none->getSize().height, 0);
}

TEST(CIconTest, DestroysOnlyAHandleItOwns) {
  HICON owned = colourIcon(16, 16);
  HICON borrowed = colourIcon(16, 16);
  {
    P<CIcon> owner = CIcon::create(owned, true);
    P<CIcon> borrower = CIcon::create(borrowed, false);
    EXPECT_EQ(owner->getHandle(), owned);
    EXPECT_EQ(borrower->getHandle(), borrowed);
  }
  EXPECT_FALSE(testsupport::isIcon(owned));
  EXPECT_TRUE(testsupport::isIcon(borrowed));
  DestroyIcon(borrowed);
}

TEST(CIconTest, MeasuringReleasesTheBitmapsItReads) {
  P<CIcon> icon = CIcon::create(colourIcon(16, 16), true);
  icon->getSize();
  const int gdi = testsupport::liveGdiObjects();
  for (int round = 0; round < 200; ++round) icon->getSize();
  EXPECT_EQ(testsupport::liveGdiObjects(), gdi);
}

}  // namespace
}  // namespace ovra::win32
