#include "text/TextSource.h"

namespace ovra {

CTextList::CTextList(const TCountedArray<const wchar_t*>& list)
    : kind(kUTF16), items(list.items), count(list.getCount()) {}

CTextList::CTextList(const TCountedArray<const char*>& list)
    : kind(kLatin1), items(list.items), count(list.getCount()) {}

CTextList::CTextList(const TCountedArray<String>& list)
    : kind(kStrings), items(list.items), count(list.getCount()) {}

CStringCursor CTextList::getMember(int index) const {
  switch (kind) {
    case kUTF16: return CStringCursor(static_cast<const wchar_t* const*>(items)[index]);
    case kLatin1: return CStringCursor(static_cast<const char* const*>(items)[index]);
    default: return CStringCursor(*static_cast<const String*>(items)[index]);
  }
}

}  // namespace ovra
