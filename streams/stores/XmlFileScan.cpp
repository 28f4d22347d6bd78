#include "streams/stores/XmlFileScan.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace ovra {

namespace {

// The first byte of `text` that does not belong to a UTF-8 sequence of RFC 3629 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or null.
const char* firstNonUTF8(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p;
    int trailing;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++p;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return reinterpret_cast<const char*>(p);
    }
    // The second byte has the narrowed range; the zero byte fails every test.
    if (p[1] < low || p[1] > high) return reinterpret_cast<const char*>(p);
    for (int i = 2; i <= trailing; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return reinterpret_cast<const char*>(p);
    }
    p += 1 + trailing;
  }
  return nullptr;
}

int lineAt(const char* text, const char* at) {
  int line = 1;
  for (const char* p = text; p < at; ++p) {
    if (*p == '\n' || (*p == '\r' && p[1] != '\n')) ++line;
  }
  return line;
}

bool startsWith(const char* p, const char* tag) {
  return std::strncmp(p, tag, std::strlen(tag)) == 0;
}

// ASCII letters without regard to case, as the parser compares "<?xml" and the
// declaration's names.
bool startsWithNoCase(const char* p, const char* tag) {
  for (; *tag; ++p, ++tag) {
    if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *tag) return false;
  }
  return true;
}

// TinyXML's walk over one text, with its recursion over nested elements turned into a
// stack. Each reading step mirrors one of the parser's and answers, as the parser does,
// the place behind what it read or null where the parser stops with an error; a passed
// limit stops it too, and is kept in `fault`. Only a repeated attribute name, where the
// parser stops, is not looked for: the walk reads on, which can only find more.
class CTinyXmlWalk {
public:
  CTinyXmlWalk(const char* text, const XmlFileLimits& limits) : text(text), limits(limits) {
    if (limits.depth > 0) open.reserve(static_cast<size_t>(limits.depth));
  }

  const char* run() {
    const char* p = text;
    if (!*p) return nullptr;
    // The byte-order mark settles the encoding; without it a declaration may.
    if (startsWith(p, "\xEF\xBB\xBF")) {
      utf8 = true;
      decided = true;
    }
    p = skipWhite(p);
    while (p && *p && *p == '<') {
      const Kind kind = identify(p);
      p = kind == Kind::kElement ? readElement(p) : readOther(kind, p);
      if (fault) return fault;
      // Only a declaration at the top, before the encoding is known, settles it. The
      // parser reads the value as a C string.
      if (kind == Kind::kDeclaration && !decided) {
        const char* encoding = declaredEncoding.c_str();
        decided = true;
        utf8 =
            !*encoding || startsWithNoCase(encoding, "utf-8") || startsWithNoCase(encoding, "utf8");
      }
      p = skipWhite(p);
    }
    return nullptr;
  }

private:
  enum class Kind { kDeclaration, kComment, kCData, kUnknown, kElement };

  struct OpenElement {
    const char* name;
    size_t nameLength;
    int32_t children;
  };

  // The C runtime's classes, which the parser asks too.
  static bool isWhite(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r';
  }
  // Every byte from 127 up counts as a letter.
  static bool isAlpha(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u);
  }
  static bool isAlphaNum(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalnum(u);
  }
  static bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  // Null at the end of the text; in UTF-8 the byte-order mark and U+FFFE and U+FFFF
  // count as white space.
  const char* skipWhite(const char* p) const {
    if (!p || !*p) return nullptr;
    for (;;) {
      if (utf8 && (startsWith(p, "\xEF\xBB\xBF") || startsWith(p, "\xEF\xBF\xBE") ||
                   startsWith(p, "\xEF\xBF\xBF"))) {
        p += 3;
      } else if (*p && isWhite(*p)) {
        ++p;
      } else {
        return p;
      }
    }
  }

  static const char* readName(const char* p) {
    if (!*p || !(isAlpha(*p) || *p == '_')) return nullptr;
    while (*p && (isAlphaNum(*p) || *p == '_' || *p == '-' || *p == '.' || *p == ':')) ++p;
    return p;
  }

  // One character of a text: a whole UTF-8 sequence, or a reference. A numeric
  // reference runs to the next ";" wherever that is, and is taken when the characters
  // before the ";" back to the nearest "x" (hexadecimal) or "#" are digits.
  const char* readChar(const char* p) const {
    if (utf8) {
      const unsigned char lead = static_cast<unsigned char>(*p);
      const int length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 1;
      if (length > 1) return p + length;
    }
    if (*p != '&') return p + 1;
    if (p[1] == '#' && p[2]) {
      const bool hex = p[2] == 'x';
      if (hex && !p[3]) return nullptr;
      const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
      if (!semicolon) return nullptr;
      for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
        if (hex ? !isHexDigit(*q) : !(*q >= '0' && *q <= '9')) return nullptr;
      }
      return semicolon + 1;
    }
    for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      if (startsWith(p, entity)) return p + std::strlen(entity);
    }
    return p + 1;
  }

  // Characters up to `end`, and past it; null when the text ends before it or right
  // behind it. `trimmed` is the form of element text, whose white space condenses.
  const char* readText(const char* p, const char* end, bool trimmed) const {
    if (trimmed) p = skipWhite(p);
    while (p && *p && !startsWith(p, end)) p = trimmed && isWhite(*p) ? p + 1 : readChar(p);
    if (p && *p) p += std::strlen(end);
    return p && *p ? p : nullptr;
  }

  // name = "value", 'value' or an unquoted value. The value's text is kept in `value`
  // when it is asked for.
  const char* readAttribute(const char* p, std::string* value) const {
    p = skipWhite(p);
    if (!p || !*p) return nullptr;
    p = readName(p);
    p = p && *p ? skipWhite(p) : nullptr;
    if (!p || !*p || *p != '=') return nullptr;
    p = skipWhite(p + 1);
    if (!p || !*p) return nullptr;
    const char* start = p;
    if (*p == '\'' || *p == '"') {
      const char quote[2] = {*p, 0};
      ++start;
      p = readText(p + 1, quote, false);
      if (value && p) value->assign(start, p - 1);
      return p;
    }
    while (*p && !isWhite(*p) && *p != '/' && *p != '>') {
      if (*p == '\'' || *p == '"') return nullptr;
      ++p;
    }
    if (value) value->assign(start, p);
    return p;
  }

  // The kind of node at a "<".
  static Kind identify(const char* p) {
    if (startsWithNoCase(p, "<?xml")) return Kind::kDeclaration;
    if (startsWith(p, "<!--")) return Kind::kComment;
    if (startsWith(p, "<![CDATA[")) return Kind::kCData;
    if (startsWith(p, "<!")) return Kind::kUnknown;
    if (isAlpha(p[1]) || p[1] == '_') return Kind::kElement;
    return Kind::kUnknown;
  }

  // A node other than an element, from its "<".
  const char* readOther(Kind kind, const char* p) {
    switch (kind) {
      case Kind::kDeclaration: return readDeclaration(p + 5);
      case Kind::kComment:
        for (p += 4; *p && !startsWith(p, "-->"); ++p) {
        }
        return *p ? p + 3 : p;
      case Kind::kCData:
        for (p += 9; *p && !startsWith(p, "]]>"); ++p) {
        }
        return readText(p, "]]>", false);
      case Kind::kUnknown:
      case Kind::kElement: break;
    }
    for (++p; *p && *p != '>'; ++p) {
    }
    return *p ? p + 1 : p;
  }

  // A declaration behind its "<?xml": its version, encoding and standalone attributes
  // are read as attributes, anything else is stepped over, up to a ">" between them.
  const char* readDeclaration(const char* p) {
    declaredEncoding.clear();
    while (p && *p) {
      if (*p == '>') return p + 1;
      p = skipWhite(p);
      if (!p || !*p) break;
      if (startsWithNoCase(p, "version") || startsWithNoCase(p, "standalone")) {
        p = readAttribute(p, nullptr);
      } else if (startsWithNoCase(p, "encoding")) {
        std::string raw;
        p = readAttribute(p, &raw);
        declaredEncoding = decoded(raw);
      } else {
        while (*p && *p != '>' && !isWhite(*p)) ++p;
      }
    }
    return nullptr;
  }

  // An attribute's text with its references replaced, as the encoding test sees it:
  // it is made before the encoding is known, so a numeric reference gives the low byte
  // of its code.
  std::string decoded(const std::string& raw) const {
    static const struct {
      const char* text;
      char c;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    const char* p = raw.c_str();
    while (*p) {
      const char* next = readChar(p);
      if (!next) break;
      if (*p != '&' || next == p + 1) {
        out.append(p, next);
      } else if (p[1] == '#') {
        out += referencedByte(p, next);
      } else {
        for (const auto& entity : kEntities) {
          if (startsWith(p, entity.text)) out += entity.c;
        }
      }
      p = next;
    }
    return out;
  }

  // The low byte of the code of a numeric reference, from its "&#" to behind its ";".
  static char referencedByte(const char* p, const char* end) {
    const bool hex = p[2] == 'x';
    unsigned long code = 0;
    unsigned long weight = 1;
    for (const char* q = end - 2; *q != (hex ? 'x' : '#'); --q) {
      code += weight * static_cast<unsigned long>(*q <= '9' ? *q - '0' : (*q | 0x20) - 'a' + 10);
      weight *= hex ? 16 : 10;
    }
    return static_cast<char>(code);
  }

  // An element from the "<" of its start tag to behind its end tag, with everything
  // inside it.
  const char* readElement(const char* p) {
    open.clear();
    for (;;) {
      // A start tag.
      if (static_cast<int32_t>(open.size()) >= limits.depth) return fail(p);
      if (!open.empty() && ++open.back().children > limits.childrenPerElement) return fail(p);
      const char* name = skipWhite(p + 1);
      p = name ? readName(name) : nullptr;
      if (!p || !*p) return nullptr;
      const size_t nameLength = static_cast<size_t>(p - name);
      bool empty = false;
      int32_t attributes = 0;
      for (;;) {
        p = skipWhite(p);
        if (!p || !*p) return nullptr;
        if (*p == '/') {
          if (p[1] != '>') return nullptr;
          p += 2;
          empty = true;
          break;
        }
        if (*p == '>') {
          ++p;
          break;
        }
        if (++attributes > limits.attributesPerElement || ++allAttributes > limits.attributes) {
          return fail(p);
        }
        p = readAttribute(p, nullptr);
        if (!p || !*p) return nullptr;
      }
      if (empty && open.empty()) return p;
      if (!empty) open.push_back(OpenElement{name, nameLength, 0});

      // The content, up to a child's start tag or the end tag of the innermost element.
      for (;;) {
        p = skipWhite(p);
        while (p && *p) {
          if (*p != '<') {
            p = readText(p, "<", true);
            if (p) --p;
          } else if (startsWith(p, "</")) {
            break;
          } else {
            const Kind kind = identify(p);
            if (kind == Kind::kElement) break;
            p = readOther(kind, p);
          }
          p = skipWhite(p);
        }
        if (!p || !*p) return nullptr;
        if (!startsWith(p, "</")) break;
        const OpenElement& inner = open.back();
        if (std::strncmp(p + 2, inner.name, inner.nameLength) != 0) return nullptr;
        p = skipWhite(p + 2 + inner.nameLength);
        if (!p || *p != '>') return nullptr;
        ++p;
        open.pop_back();
        if (open.empty()) return p;
      }
    }
  }

  const char* fail(const char* at) {
    fault = at;
    return nullptr;
  }

  const char* text;
  const XmlFileLimits& limits;
  bool utf8 = false;
  bool decided = false;
  std::string declaredEncoding;
  std::vector<OpenElement> open;
  int32_t allAttributes = 0;
  const char* fault = nullptr;
};

}  // namespace

int findXmlFileFault(const char* text, const XmlFileLimits& limits) {
  const char* at = firstNonUTF8(text);
  if (!at) at = CTinyXmlWalk(text, limits).run();
  return at ? lineAt(text, at) : 0;
}

}  // namespace ovra
