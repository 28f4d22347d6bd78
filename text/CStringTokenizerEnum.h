#pragma once

#include "core/collections/WEnum.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/IString.h"
#include "text/String.h"

namespace ovra {

// Splits a text at one delimiter character and hands out the pieces one by one. An
// empty field yields a null reference per delimiter that opens it; a delimiter at the
// very end yields nothing. The text ends at its first zero unit.
//
// The tokenizer keeps its own UTF-16 copy of the text as a counted string, and every
// token is a slice of that copy that holds it: a token stays valid after the tokenizer
// (and the caller's text) are gone.
//
//   P<CStringTokenizerEnum> fields = CStringTokenizerEnum::create(String(L"a=1&b=2"), L'&');
//   while (fields->hasMoreElements()) {
//     P<IString> field = fields->nextElement();  // null for an empty field
//   }
class CStringTokenizerEnum : public CObject, public virtual WEnum<IString> {
public:
  CStringTokenizerEnum(const String& text, wchar_t delimiter);

  static P<CStringTokenizerEnum> create(const String& text, wchar_t delimiter);

  // True while the position has not reached the end of the text.
  bool hasMoreElements() const;
  // The next token, or a null reference for an empty field and at the end.
  P<IString> nextElement();

private:
  String source;
  wchar_t delimiter;
  // The UTF-16 copy up to the first zero unit; the tokens' bytes live in it.
  String copy;
  const wchar_t* units;
  int length;
  int position;
};

}  // namespace ovra
