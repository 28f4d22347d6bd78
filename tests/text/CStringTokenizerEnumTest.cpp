#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/object/P.h"
#include "text/CStringTokenizerEnum.h"
#include "text/encodings/ICharEncoding.h"
#include "text/IString.h"
#include "text/String.h"

namespace ovra {
namespace {

// A token's UTF-16 text, "<null>" for a null reference.
std::wstring textOf(const P<IString>& token) {
  if (!token) return L"<null>";
  const String wide = toWCharString(String(token));
  return std::wstring(static_cast<const wchar_t*>(wide->data()),
                      wide->byteLength() / sizeof(wchar_t));
}

std::vector<std::wstring> drain(CStringTokenizerEnum& tokenizer) {
  std::vector<std::wstring> tokens;
  while (tokenizer.hasMoreElements()) tokens.push_back(textOf(tokenizer.nextElement()));
  return tokens;
}

TEST(CStringTokenizerEnumTest, SplitsAtTheDelimiterWithNullsForEmptyFields) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {L"a,b", {L"a", L"b"}},
      {L"a,,b", {L"a", L"<null>", L"b"}},
      {L",a", {L"<null>", L"a"}},
      {L"a,", {L"a"}},
      {L"a,,", {L"a", L"<null>"}},
      {L",", {L"<null>"}},
      {L",,", {L"<null>", L"<null>"}},
      {L"", {}},
      {L"abc", {L"abc"}},
      {L"key=1,other=two words", {L"key=1", L"other=two words"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "text \"" << std::string(c.text, c.text + std::wcslen(c.text)) << "\"");
    P<CStringTokenizerEnum> tokenizer = CStringTokenizerEnum::create(String(c.text), L',');
    EXPECT_EQ(drain(*tokenizer), c.expected);
    // At the end nothing moves and every further call gives a null reference.
    EXPECT_FALSE(tokenizer->hasMoreElements());
    EXPECT_EQ(tokenizer->nextElement(), nullptr);
    EXPECT_EQ(tokenizer->nextElement(), nullptr);
  }
}

TEST(CStringTokenizerEnumTest, TheTextEndsAtItsFirstZeroUnit) {
  const wchar_t units[] = {L'a', L'&', L'b', 0, L'c', L'&', L'd'};
  CStringTokenizerEnum tokenizer(String::copyOf(units, 7), L'&');
  EXPECT_EQ(drain(tokenizer), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(CStringTokenizerEnumTest, TokensAreUTF16AndCountSurrogatePairsAsOneCharacter) {
  const wchar_t text[] = {L'x', L'/', 0xD83D, 0xDE00, L'y', L'/', 0x00E4, 0};
  CStringTokenizerEnum tokenizer(String(text), L'/');
  P<IString> first = tokenizer.nextElement();
  P<IString> pair = tokenizer.nextElement();
  P<IString> umlaut = tokenizer.nextElement();
  EXPECT_EQ(first->length(), 1);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->length(), 2);
  EXPECT_EQ(pair->getChar(0), 0x1F600u);
  EXPECT_EQ(pair->getEncodingId(), kUTF16EncodingId);
  EXPECT_EQ(umlaut->getChar(0), 0xE4u);
}

TEST(CStringTokenizerEnumTest, OtherEncodingsAreSplitByCharacters) {
  // "ä;b" in UTF-8: the tokenizer walks the UTF-16 form, not the bytes.
  CStringTokenizerEnum tokenizer(String::copyOfUTF8("\xC3\xA4;b"), L';');
  EXPECT_EQ(drain(tokenizer), (std::vector<std::wstring>{L"\u00E4", L"b"}));
}

TEST(CStringTokenizerEnumTest, TokensOutliveTheTokenizerAndTheCallersBuffer) {
  std::wstring buffer = L"first&second&";
  std::vector<P<IString>> kept;
  {
    // The text borrows the buffer; the tokenizer and the text go before the tokens.
    P<CStringTokenizerEnum> tokenizer = CStringTokenizerEnum::create(String(buffer.c_str()), L'&');
    while (tokenizer->hasMoreElements()) kept.push_back(tokenizer->nextElement());
  }
  buffer.assign(buffer.size(), L'#');
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(textOf(kept[0]), L"first");
  EXPECT_EQ(textOf(kept[1]), L"second");
  EXPECT_TRUE(String(kept[1]) == String(L"second"));
}

}  // namespace
}  // namespace ovra
