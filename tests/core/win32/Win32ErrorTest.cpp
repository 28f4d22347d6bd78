#include "core/win32/Win32Error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/object/ClassName.h"
#include "core/object/CObject.h"
#include "streams/uri/CURI.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;
// What the system itself says for the code, with its line break; empty when nothing.
std::wstring systemText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD units = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (units == 0) return std::wstring();
  std::wstring text(buffer);
  LocalFree(buffer);
  return text;
}

constexpr DWORD kUnknownCode = 0x2E0F1234;

String nullText() {
  return String(String::Null());
}

class CNoURI : public CObject {};

TEST(Win32ErrorTest, ErrorTextIsTheSystemsWithoutItsLineBreak) {
  for (DWORD code : {DWORD{2}, DWORD{3}, DWORD{5}, DWORD{87}}) {
    SCOPED_TRACE(code);
    std::wstring expected = systemText(code);
    ASSERT_FALSE(expected.empty());
    if (expected.size() >= 2 && expected.compare(expected.size() - 2, 2, L"\r\n") == 0)
      expected.resize(expected.size() - 2);
    else if (!expected.empty() && expected.back() == L'\n')
      expected.pop_back();
    std::wstring text = wide(getErrorText(code));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find_last_of(L"\r\n"), std::wstring::npos);
  }
}

TEST(Win32ErrorTest, UnknownCodeGivesAnEmptyText) {
  ASSERT_TRUE(systemText(kUnknownCode).empty());
  String text = getErrorText(kUnknownCode);
  EXPECT_TRUE(text->isEmpty());
  EXPECT_FALSE(text->isNull());
}

struct Raised {
  std::string className;
  String title;
  String description;
};

Raised raise(uint32_t code, const String& text, const IBase* object) {
  try {
    throwError(code, text, object);
  } catch (const CException& e) {
    return {getClassName(typeid(e)), e.getTitle(), e.getDescription()};
  }
  return {};
}

TEST(Win32ErrorTest, MissingFileCodesRaiseFileNotFound) {
  const std::string notFound = getClassName(typeid(CFileNotFoundError));
  CNoURI plain;
  for (uint32_t code : {2u, 3u}) {
    SCOPED_TRACE(code);
    // Without a text (null or empty) the general text; an object that is no URI is ignored.
    for (const String& none : {nullText(), String("")}) {
      Raised r = raise(code, none, &plain);
      EXPECT_EQ(r.className, notFound);
      EXPECT_EQ(wide(r.title), L"Error");
      EXPECT_EQ(wide(r.description), L"The file was not found.");
    }
    Raised given = raise(code, String("settings.xml is missing"), &plain);
    EXPECT_EQ(given.className, notFound);
    EXPECT_EQ(wide(given.description), L"settings.xml is missing");

    Raised filled = raise(code, String("Cannot open: %ERRORDESC%"), nullptr);
    EXPECT_EQ(filled.className, notFound);
    EXPECT_EQ(wide(filled.description), L"Cannot open: " + wide(getErrorText(code)));
  }
}

TEST(Win32ErrorTest, MissingFileCodesWithAURINameItsWindowsPath) {
  P<CURI> uri = P<CURI>::adopt(new CURI(String(L"file:///C:/dir/a%20b.txt")));
  for (uint32_t code : {2u, 3u}) {
    SCOPED_TRACE(code);
    Raised plain = raise(code, nullText(), uri.get());
    EXPECT_EQ(plain.className, getClassName(typeid(CFileNotFoundError)));
    EXPECT_EQ(wide(plain.description), L"The file 'C:\\dir\\a b.txt' was not found.");

    Raised filled = raise(code, String("Cannot open: %ERRORDESC%"), uri.get());
    EXPECT_EQ(filled.className, getClassName(typeid(CFileNotFoundError)));
    EXPECT_EQ(
        wide(filled.description),
        L"The file 'C:\\dir\\a b.txt' was not found. Cannot open: " + wide(getErrorText(code)));
  }
}

TEST(Win32ErrorTest, OtherCodesRaiseCErrorWithTheSystemText) {
  const std::string error = getClassName(typeid(CError));
  const std::wstring denied = wide(getErrorText(ERROR_ACCESS_DENIED));

  Raised alone = raise(ERROR_ACCESS_DENIED, nullText(), nullptr);
  EXPECT_EQ(alone.className, error);
  EXPECT_EQ(wide(alone.title), L"Error");
  EXPECT_EQ(wide(alone.description), denied);

  Raised filled = raise(ERROR_ACCESS_DENIED, String("Writing failed: %ERRORDESC%"), nullptr);
  EXPECT_EQ(filled.className, error);
  EXPECT_EQ(wide(filled.description), L"Writing failed: " + denied);

  Raised unchanged = raise(ERROR_ACCESS_DENIED, String("no placeholder"), nullptr);
  EXPECT_EQ(wide(unchanged.description), L"no placeholder");

  // Only the null text asks the system; an empty one stays empty.
  Raised empty = raise(ERROR_ACCESS_DENIED, String(""), nullptr);
  EXPECT_TRUE(empty.description->isEmpty());
  EXPECT_FALSE(empty.description->isNull());
}

TEST(Win32ErrorTest, UnknownCodeRaisesCErrorWithAnEmptyDescription) {
  Raised r = raise(kUnknownCode, nullText(), nullptr);
  EXPECT_EQ(r.className, getClassName(typeid(CError)));
  EXPECT_TRUE(r.description->isEmpty());
  EXPECT_FALSE(r.description->isNull());  // not "Unspecified error"

  Raised filled = raise(kUnknownCode, String("failed: %ERRORDESC%."), nullptr);
  EXPECT_EQ(wide(filled.description), L"failed: .");
}

}  // namespace
}  // namespace ovra::win32
