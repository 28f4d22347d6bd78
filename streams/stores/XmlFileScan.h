#pragma once

#include <cstdint>

// The check a value-store file passes before TinyXML parses it. TinyXML's parser
// recurses once per level of nesting, so a deep file overflows the stack, and it
// compares each attribute with every earlier one of its element, so many attributes
// cost their count squared. The scan walks the text the way that parser does (the same
// tokens, the same leniencies, the numeric character references that may run across
// markup, the encoding it settles on), without recursion and in one linear pass, and
// tells where the file first leaves the limits or stops being UTF-8. It follows the
// parser up to the parser's own first syntax error and leaves that error to it.
//
//   int line = findXmlFileFault(bytes.c_str(), kValueStoreFileLimits);
//   if (line > 0) ... refuse the file, naming the line ...

namespace ovra {

struct XmlFileLimits {
  // Elements open inside one another, the top element included.
  int32_t depth;
  // Attributes of one element, and of all elements together.
  int32_t attributesPerElement;
  int32_t attributes;
  // Child elements of one element.
  int32_t childrenPerElement;
};

// Far above any store this library writes; an element's attributes then cost TinyXML at
// most a tenth of a second, and all of a file's together little more than a second.
constexpr XmlFileLimits kValueStoreFileLimits = {256, 4096, 65536, 65536};

// The 1-based line of the first place where `text` (read up to its first zero byte, as
// TinyXML reads it) is not strict UTF-8 or passes one of the limits, or 0 when there is
// none. Lines end at "\n", "\r\n" or "\r". Throws std::bad_alloc only, when the room
// for `limits.depth` open elements cannot be had.
int findXmlFileFault(const char* text, const XmlFileLimits& limits);

}  // namespace ovra
