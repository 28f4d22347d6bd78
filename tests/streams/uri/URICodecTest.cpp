#include "streams/uri/URICodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::stringOf;
using testsupport::wide;

struct Case {
  std::wstring in;
  std::wstring out;
};

TEST(URICodecTest, EscapingKeepsUnreservedAndSetCharacters) {
  const std::vector<Case> path = {
      {L"/a b/n#1.txt", L"/a%20b/n%231.txt"},
      {L"100%", L"100%25"},
      {L"%41", L"%2541"},
      {L";:,/@&=+$", L";:,/@&=+$"},
      {L"AZaz09-_.!~*'()", L"AZaz09-_.!~*'()"},
      {L"?\"<>\\^`{|}", L"%3F%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {std::wstring(L"a\0b", 3), L"a%00b"},
      {L"\x1F\x7F", L"%1F%7F"},
      // Characters from U+0080 on stay: the raw form is not ASCII-only.
      {L"\u00E9\u4E00\U0001D11E", L"\u00E9\u4E00\U0001D11E"},
      // An unpaired surrogate unit becomes the escapes that decode to it again.
      {L"a\xD800"
       L"b",
       L"a%ED%A0%80b"},
      {L"\xDFFF", L"%ED%BF%BF"},
      {L"\xDC00\xD800", L"%ED%B0%80%ED%A0%80"},
      {L"\xD800\xD834\xDD1E\xDD1E", L"%ED%A0%80\U0001D11E%ED%B4%9E"},
      {L"", L""},
  };
  for (const Case& c : path) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(wide(escapeURIComponent(stringOf(c.in), kURIPathChars)), c.out);
  }
  EXPECT_EQ(wide(escapeURIComponent(String(L"u@v:w/x?"), kURIUserInfoChars)), L"u%40v:w%2Fx%3F");
  EXPECT_EQ(wide(escapeURIComponent(String(L"a=1&b=/?#"), kURIQueryChars)), L"a=1&b=/?%23");
  EXPECT_EQ(wide(escapeURIComponent(String(L"s/?#"), kURIFragmentChars)), L"s/?%23");
  EXPECT_TRUE(escapeURIComponent(String(String::Null()), kURIPathChars)->isNull());
}

TEST(URICodecTest, EscapingNonASCIIWritesUTF8Bytes) {
  const std::vector<Case> cases = {
      {L"/c:/a%20b/\u00E9.txt", L"/c:/a%20b/%C3%A9.txt"},
      {L"\u4E00", L"%E4%B8%80"},
      {L"\U0001D11E", L"%F0%9D%84%9E"},
      {L"plain ASCII %ZZ", L"plain ASCII %ZZ"},
      {L"\xD800x\xDC00", L"%ED%A0%80x%ED%B0%80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(wide(escapeNonASCII(stringOf(c.in))), c.out);
  }
  EXPECT_TRUE(escapeNonASCII(String(String::Null()))->isNull());
}

TEST(URICodecTest, UnescapingDecodesEveryEscapeAtThresholdZero) {
  const std::vector<Case> cases = {
      {L"%41", L"A"},
      {L"%c3%a9", L"\u00E9"},
      {L"%F0%9D%84%9E", L"\U0001D11E"},
      // Bytes that spell no UTF-8 sequence are read as Latin-1, one escape each.
      {L"%E9", L"\u00E9"},
      {L"%C3", L"\u00C3"},
      {L"%C3%41", L"\u00C3A"},
      {L"%E4%B8", L"\u00E4\u00B8"},
      {L"%C0%80", L"\u00C0\u0080"},
      // The three-byte form of a surrogate code point is its unpaired unit.
      {L"%ED%A0%80x", L"\xD800x"},
      {L"%ED%A0%80%ED%B0%80", L"\xD800\xDC00"},
      {L"%80", L"\u0080"},
      // An inserted "%" is not the start of another escape.
      {L"%2541", L"%41"},
      {L"%252525", L"%2525"},
      // Malformed escapes stay as they are.
      {L"%4", L"%4"},
      {L"%ZZ", L"%ZZ"},
      {L"%", L"%"},
      {L"a%%41", L"a%A"},
      {L"%00", std::wstring(L"\0", 1)},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(wide(unescapeURIText(stringOf(c.in), 0)), c.out);
  }
  EXPECT_TRUE(unescapeURIText(String(String::Null()), 0)->isNull());
}

TEST(URICodecTest, UnescapingAtThreshold128KeepsASCIIEscapes) {
  const std::vector<Case> cases = {
      {L"%41%20%25", L"%41%20%25"},
      {L"%C3%A9", L"\u00E9"},
      {L"%E9", L"\u00E9"},
      {L"a%2F%E4%B8%80b", L"a%2F\u4E00b"},
      // A raw form holds no unpaired unit: appended to another string it would be lost.
      {L"%ED%A0%80x%ed%b0%80", L"%ED%A0%80x%ed%b0%80"},
      {L"\xD800x\xDC00", L"%ED%A0%80x%ED%B0%80"},
      {L"\U0001D11E", L"\U0001D11E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(wide(unescapeURIText(stringOf(c.in), 128)), c.out);
  }
}

TEST(URICodecTest, DotSegmentsGoWithTheSegmentBeforeThem) {
  const std::vector<Case> cases = {
      {L"/a/./b/../c", L"/a/c"},
      {L"a/../b", L"b"},
      {L"/a/b/c/../../d", L"/a/d"},
      {L"/a/b/..", L"/a/"},
      {L"/a/.", L"/a/"},
      {L".", L""},
      {L"./a", L"a"},
      {L"a/./", L"a/"},
      {L"a/..", L""},
      {L"a/b/../../../c", L"../c"},
      {L"../a/../b", L"../b"},
      {L"/a//../b", L"/a/b"},
      // Nothing to climb from: leading ".." of a relative path and ".." under the root stay.
      {L"../../x", L"../../x"},
      {L"/../x", L"/../x"},
      {L"/a/../../x", L"/../x"},
      {L"..", L".."},
      // Dots that are not whole segments stay.
      {L"/a/b../c", L"/a/b../c"},
      {L"/a/..b/.c", L"/a/..b/.c"},
      {L"/a/.../b", L"/a/.../b"},
      {L"", L""},
      // Empty segments count as segments; a "." removed in front lets the path begin with "/".
      {L"//../x", L"/x"},
      {L".//../a", L"/../a"},
      {L"a/..//../x", L"/../x"},
      {L"../a/..//..", L"../"},
      {L"./../a", L"../a"},
      {L"/./", L"/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(wide(removeDotSegments(stringOf(c.in))), c.out);
  }
  EXPECT_TRUE(removeDotSegments(String(String::Null()))->isNull());
}

struct FileCase {
  std::wstring in;
  bool underHost;
  std::wstring out;
};

TEST(URICodecTest, DotDotStaysBelowTheDriveOrShareOfAFilePath) {
  const std::vector<FileCase> cases = {
      {L"/c:/../x", false, L"/c:/x"},
      {L"/D:/../x.txt", false, L"/D:/x.txt"},
      {L"/c:/a/../../x", false, L"/c:/x"},
      {L"/c:/a/./../../b/../../x/", false, L"/c:/x/"},
      {L"/c:/..", false, L"/c:/"},
      {L"/c:/../..", false, L"/c:/"},
      {L"/c:", false, L"/c:"},
      {L"/c:/a/b/../c", false, L"/c:/a/c"},
      {L"/share/../x", true, L"/share/x"},
      {L"/share/a/../../../x", true, L"/share/x"},
      {L"/c:/../x", true, L"/c:/x"},
      {L"//server/share/../../x", false, L"//server/share/x"},
      // No drive or share to stay below: as removeDotSegments has it.
      {L"/share/../x", false, L"/x"},
      {L"/../x", true, L"/../x"},
      {L"/c:x/../..", false, L"/.."},
      {L"//server/../x", false, L"//x"},
      {L"a/../../x", false, L"../x"},
      {L"", true, L""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in) + (c.underHost ? " under a host" : ""));
    EXPECT_EQ(wide(removeFileDotSegments(stringOf(c.in), c.underHost)), c.out);
  }
  EXPECT_TRUE(removeFileDotSegments(String(String::Null()), false)->isNull());
}

}  // namespace
}  // namespace ovra
