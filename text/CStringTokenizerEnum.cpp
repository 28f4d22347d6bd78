#include "text/CStringTokenizerEnum.h"

#include <cwchar>

#include "text/CStringSlice.h"
#include "text/encodings/CharEncodings.h"

namespace ovra {

namespace {

// The caller's text may borrow a buffer that dies before the tokens do, so the
// tokenizer owns a copy.
String copyUpToZero(const String& text) {
  const String wide = toWCharString(text);
  const wchar_t* units = static_cast<const wchar_t*>(wide->data());
  return String::copyOf(units, static_cast<int>(std::wcslen(units)));
}

}  // namespace

CStringTokenizerEnum::CStringTokenizerEnum(const String& text, wchar_t delimiter)
    : source(text),
      delimiter(delimiter),
      copy(copyUpToZero(text)),
      units(static_cast<const wchar_t*>(copy->data())),
      length(copy->byteLength() / static_cast<int>(sizeof(wchar_t))),
      position(0) {}

P<CStringTokenizerEnum> CStringTokenizerEnum::create(const String& text, wchar_t delimiter) {
  return P<CStringTokenizerEnum>::adopt(new CStringTokenizerEnum(text, delimiter));
}

bool CStringTokenizerEnum::hasMoreElements() const {
  return position < length;
}

P<IString> CStringTokenizerEnum::nextElement() {
  if (position >= length) return P<IString>();
  int end = position;
  while (end < length && units[end] != delimiter) ++end;
  const int count = end - position;
  if (count == 0) {
    ++position;
    return P<IString>();
  }
  P<IString> token = CStringSlice::create(reinterpret_cast<const unsigned char*>(units + position),
                                          count * static_cast<int>(sizeof(wchar_t)), -1,
                                          getUTF16Encoding().get(), copy.get());
  position = end < length ? end + 1 : end;
  return token;
}

}  // namespace ovra
