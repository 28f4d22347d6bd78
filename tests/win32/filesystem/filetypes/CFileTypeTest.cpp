#include "win32/filesystem/filetypes/CFileType.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collections/nextAs.h"
#include "streams/uri/CURI.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

std::vector<std::wstring> extensionsOf(const IFileType& type) {
  std::vector<std::wstring> out;
  for (P<IEnum> e = type.getExtensions(); e->hasMore();) {
    out.push_back(testsupport::wide(String(nextAs<IString>(e))));
  }
  return out;
}

std::wstring iconTextOf(const IFileType& type) {
  const P<IURI> uri = type.getIconURI();
  String text;
  return uri ? testsupport::wide(uri->toString(text)) : L"(none)";
}

TEST(CFileTypeTest, StartsEmpty) {
  P<CFileType> type = CFileType::create();
  EXPECT_TRUE(testsupport::wide(type->getDescription()).empty());
  EXPECT_TRUE(extensionsOf(*type).empty());
  EXPECT_FALSE(type->isGroup());
  EXPECT_EQ(type->getPerceivedType(), 0);
  EXPECT_EQ(type->getIconIndex(), -1);
  EXPECT_EQ(type->getIconURI(), nullptr);
}

TEST(CFileTypeTest, TheIconIndexWinsOverTheIconURI) {
  P<CFileType> type = CFileType::create();
  CURI icon(String(L"winresicon:shell32.dll,-4"));
  type->setIconURI(icon);
  EXPECT_EQ(iconTextOf(*type), L"winresicon:shell32.dll,-4");
  // A copy is kept: the caller's URI may change later.
  icon = CURI(String(L"winresicon:other.dll,-1"));
  EXPECT_EQ(iconTextOf(*type), L"winresicon:shell32.dll,-4");
  type->setIconIndex(0);
  EXPECT_EQ(iconTextOf(*type), L"winsysicon:0");
  type->setIconIndex(17);
  EXPECT_EQ(iconTextOf(*type), L"winsysicon:17");
  type->setIconIndex(-1);
  EXPECT_EQ(iconTextOf(*type), L"winresicon:shell32.dll,-4");
}

TEST(CFileTypeTest, ExtensionsInOrderWithDuplicates) {
  P<CFileType> type = CFileType::create();
  type->addExtension(String(L".jpg"));
  type->addExtension(String(L".jpeg"));
  type->addExtension(String(L".jpg"));
  P<IEnum> first = type->getExtensions();
  nextAs<IString>(first);
  // Each enumeration starts at the first extension, whatever the others did.
  EXPECT_EQ(extensionsOf(*type), (std::vector<std::wstring>{L".jpg", L".jpeg", L".jpg"}));
  EXPECT_EQ(testsupport::wide(String(nextAs<IString>(first))), L".jpeg");
}

TEST(CFileTypeTest, TakesTheShellsTypeNameAndIcon) {
  SHFILEINFOW info = {};
  wcscpy(info.szTypeName, L"Text Document");
  info.iIcon = 5;
  P<CFileType> type = CFileType::create(info);
  EXPECT_EQ(testsupport::wide(type->getDescription()), L"Text Document");
  EXPECT_EQ(type->getIconIndex(), 5);
  EXPECT_EQ(type->getPerceivedType(), 0);

  // A name that fills the whole field has no terminator.
  std::fill(std::begin(info.szTypeName), std::end(info.szTypeName), L'x');
  EXPECT_EQ(testsupport::wide(CFileType::create(info)->getDescription()),
            std::wstring(sizeof info.szTypeName / sizeof(wchar_t), L'x'));
}

TEST(CFileTypeTest, SettersForGroups) {
  P<CFileType> group = CFileType::create();
  group->setDescription(String(L"Image Files"));
  group->setPerceivedType(2);
  group->setGroup(true);
  EXPECT_TRUE(group->isGroup());
  EXPECT_EQ(group->getPerceivedType(), 2);
  EXPECT_EQ(testsupport::wide(group->getDescription()), L"Image Files");
}

}  // namespace
}  // namespace ovra::win32
