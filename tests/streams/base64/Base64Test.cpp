#include "streams/base64/Base64.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace ovra {
namespace {

std::string encoded(const std::string& bytes) {
  char* text = encodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_NE(text, nullptr);
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

// The counted bytes, and through `extra` the uncounted byte after them.
std::string decoded(const char* text, unsigned char* extra = nullptr) {
  unsigned char* bytes = nullptr;
  int32_t length = -1;
  EXPECT_TRUE(decodeBase64(bytes, length, text));
  std::string result(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  if (extra) *extra = bytes[length];
  std::free(bytes);
  return result;
}

TEST(Base64Test, EncodesWithoutPadding) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"M", "TQ"},
      {"Ma", "TWE"},
      {"Man", "TWFu"},
      {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xFB\xEF\xFF", "++//"},
      {std::string("\xFF\0", 2), "/wA"},
  };
  for (const Case& c : cases) EXPECT_EQ(encoded(c.bytes), c.text) << c.text;
}

TEST(Base64Test, EveryByteValueAndEveryLengthComesBack) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t length = 0; length <= all.size(); ++length) {
    const std::string bytes = all.substr(all.size() - length);
    const std::string text = encoded(bytes);
    EXPECT_EQ(text.size(), (8 * length + 5) / 6) << length;
    EXPECT_EQ(decoded(text.c_str()), bytes) << length;
  }
}

TEST(Base64Test, DecodingRejectsNothingAndTakesStrangeCharactersAs128) {
  struct Case {
    const char* what;
    const char* text;
    std::string bytes;
    int extra;  // the uncounted leftover byte, -1 when the text ends on a whole group
  } cases[] = {
      {"empty", "", "", -1},
      {"whole group", "TWFu", "Man", -1},
      {"three left", "TWE", "Ma", 0x00},
      {"three left, leftover bits", "TWF", "Ma", 0x40},
      {"two left", "TQ", "M", 0x00},
      {"two left, leftover bits", "TR", "M", 0x10},
      {"one left", "T", "", 0x4C},
      {"padding", "TQ==", std::string("M\x20\x80", 3), -1},
      {"high bytes", "\xFF\x80\xC3\xA9", std::string("\x08\x20\x80", 3), -1},
      {"url-safe alphabet", "-_-_", std::string("\x08\x20\x80", 3), -1},
      {"stops at a zero byte", "TWFu\0TWFu", "Man", -1},
  };
  for (const Case& c : cases) {
    unsigned char extra = 0xAA;
    EXPECT_EQ(decoded(c.text, &extra), c.bytes) << c.what;
    if (c.extra >= 0) {
      EXPECT_EQ(extra, c.extra) << c.what;
    }
  }
}

TEST(Base64Test, HostileArguments) {
  for (int32_t count : {-1, -2, INT_MIN}) EXPECT_EQ(encodeBase64("abc", count), nullptr) << count;
  EXPECT_EQ(decoded(nullptr), "") << "a null text is the empty one";
}

}  // namespace
}  // namespace ovra
