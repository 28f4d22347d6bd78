#include "win32/system/information/CMacAddress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "core/errors/CException.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::stringOf;
using testsupport::wide;

std::wstring textOf(const CMacAddress& mac) {
  String text;
  return wide(mac.toString(text));
}

TEST(CMacAddressTest, ReadsTheThreeWrittenForms) {
  struct Case {
    std::wstring text;
    const wchar_t* printed;
  };
  const Case cases[] = {
      {L"00-1a-2B-3c-4D-5e", L"00-1A-2B-3C-4D-5E"}, {L"00:1A:2B:3C:4D:5E", L"00-1A-2B-3C-4D-5E"},
      {L"001A2B3C4D5E", L"00-1A-2B-3C-4D-5E"},      {L"001a2b3c4d5e", L"00-1A-2B-3C-4D-5E"},
      {L"aF:09:Fa:90:ff:00", L"AF-09-FA-90-FF-00"}, {L"FFFFFFFFFFFF", L"FF-FF-FF-FF-FF-FF"},
      {L"00-00-00-00-00-00", L"00-00-00-00-00-00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.printed, textOf(CMacAddress(stringOf(c.text))));
  }
  // Code-page text reads the same as UTF-16 text.
  EXPECT_EQ(L"00-1A-2B-3C-4D-5E", textOf(CMacAddress(String("00:1a:2b:3c:4d:5e"))));
}

TEST(CMacAddressTest, PrintsSixBytesInTransmissionOrder) {
  const uint8_t bytes[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_EQ(L"00-1A-2B-3C-4D-5E", textOf(CMacAddress(bytes)));
  // A longer hardware address is cut to its first six bytes.
  const uint8_t longer[] = {0xF0, 0x0F, 0x01, 0x10, 0xAB, 0xCD, 0xEF, 0x99};
  EXPECT_EQ(L"F0-0F-01-10-AB-CD", textOf(CMacAddress(longer)));
  EXPECT_EQ(L"00-00-00-00-00-00", textOf(CMacAddress()));
}

TEST(CMacAddressTest, MalformedTextRaisesTheBaseExceptionNamingTheText) {
  const std::wstring nul(1, L'\0');
  const std::wstring cases[] = {
      L"",
      L"0",
      L"001A2B3C4D5",         // one digit short
      L"001A2B3C4D5E0",       // one digit too many
      L"00-1A-2B-3C-4D-5",    // 16 characters
      L"00-1A-2B-3C-4D-5E-",  // 18 characters
      L"00-1A-2B-3C-4D-5E-6F",
      L"00-1A:2B:3C:4D:5E",  // separators mixed: "-" wins
      L"00:1A-2B-3C-4D-5E",
      L"0-1A-2B-3C-4D-5E0",  // a one-digit group
      L"00--1A-2B-3C-4D5E",  // an empty group
      L"-----------------",
      L"00 1A 2B 3C 4D 5E",  // no separator that counts
      L"00.1A.2B.3C.4D.5E",
      L"GG-1A-2B-3C-4D-5E",  // not hexadecimal
      L"00-1A-2B-3C-4D-5g",
      L"0x1A2B3C4D5E",
      L" 01A2B3C4D5E",
      L"+01A2B3C4D5E",
      L"\uFF10\uFF101A2B3C4D5E",  // full-width digits
      L"\U0001D7D8"
      L"01A2B3C4D5E",  // a digit outside the BMP
      L"%s%s%s%s%s%s%s%s%",
      L"00-1A-2B-3C-4D" + nul + L"5E",  // the groups after U+0000 never arrive
      L"00-1A-2B" + nul + L"3C-4D-5E",
      L"00-1A-2B-3C-4D-5" + nul,
      L"001A2B3C4D" + nul + L"E",
      nul + L"01A2B3C4D5E",
  };
  for (const std::wstring& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    try {
      CMacAddress mac(stringOf(text));
      ADD_FAILURE() << "parsed as " << testing::PrintToString(textOf(mac));
    } catch (const CException& e) {
      EXPECT_EQ(typeid(CException), typeid(e));
      EXPECT_EQ(L"Could not parse mac address '" + text + L"'", wide(e.getDescription()));
      EXPECT_TRUE(e.getTitle()->isNull());
    }
  }
}

}  // namespace
}  // namespace ovra
