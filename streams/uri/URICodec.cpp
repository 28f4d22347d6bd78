#include "streams/uri/URICodec.h"

#include <cwchar>
#include <string>

#include "text/encodings/CUTF8CharEncoding.h"

// The codec works on the UTF-16 units of the text. Every character that matters to it
// is ASCII, and the units of a surrogate pair are never ASCII, so walking by units finds
// the same characters as walking by code points.

namespace ovra {

namespace {

const wchar_t kHexDigits[] = L"0123456789ABCDEF";

std::wstring unitsOf(const String& text) {
  String wide = toWCharString(text);
  return std::wstring(static_cast<const wchar_t*>(wide->data()),
                      static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t));
}

String stringOf(const std::wstring& units) {
  return String::copyOf(units.data(), static_cast<int>(units.size()));
}

bool isUnreserved(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         (c != 0 && std::wcschr(L"-_.!~*'()", c) != nullptr);
}

void appendEscape(std::wstring& out, unsigned int byte) {
  out += L'%';
  out += kHexDigits[(byte >> 4) & 0xF];
  out += kHexDigits[byte & 0xF];
}

void appendCodePoint(std::wstring& out, unsigned int c) {
  if (c >= 0x10000) {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// The byte of the escape "%XX" at `i`, or -1 when no well-formed escape stands there.
int escapedByte(const std::wstring& text, size_t i) {
  if (i + 2 >= text.size() || text[i] != L'%') return -1;
  const int high = hexValue(text[i + 1]);
  const int low = hexValue(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The character of the escape run at `i` in *c; returns the run's length in units, 0
// when no escape stands there.
size_t decodeEscape(const std::wstring& text, size_t i, unsigned int* c) {
  const int first = escapedByte(text, i);
  if (first < 0) return 0;
  *c = static_cast<unsigned int>(first);
  if (first < 0x80) return 3;
  const int length = utf8SequenceLength(static_cast<unsigned char>(first));
  if (length < 2 || length > 4) return 3;
  unsigned char bytes[4] = {static_cast<unsigned char>(first), 0, 0, 0};
  for (int k = 1; k < length; ++k) {
    const int byte = escapedByte(text, i + 3 * static_cast<size_t>(k));
    if (byte < 0) return 3;
    bytes[k] = static_cast<unsigned char>(byte);
  }
  unsigned int decoded = 0;
  if (utf8DecodeChar(&decoded, bytes, length, 0) != length) return 3;
  *c = decoded;
  return 3 * static_cast<size_t>(length);
}

// Whether a ".", or ".." when `dots` is 2, stands as a whole segment at `i`.
bool isDotSegment(const std::wstring& path, size_t i, size_t dots) {
  if (i + dots > path.size()) return false;
  for (size_t k = 0; k < dots; ++k)
    if (path[i + k] != L'.') return false;
  if (i > 0 && path[i - 1] != L'/') return false;
  return i + dots == path.size() || path[i + dots] == L'/';
}

size_t findDotSegment(const std::wstring& path, size_t from, size_t dots) {
  for (size_t i = from; i < path.size(); ++i)
    if (isDotSegment(path, i, dots)) return i;
  return std::wstring::npos;
}

}  // namespace

String escapeURIComponent(const String& text, const wchar_t* keptChars) {
  if (text->isNull()) return String(String::Null());
  const std::wstring in = unitsOf(text);
  std::wstring out;
  out.reserve(in.size());
  for (wchar_t c : in) {
    // wcschr finds the terminator too, so U+0000 is tested apart.
    if (c < 0x80 && !isUnreserved(c) && (c == 0 || !std::wcschr(keptChars, c)))
      appendEscape(out, c);
    else
      out += c;
  }
  return stringOf(out);
}

String escapeNonASCII(const String& text) {
  if (text->isNull()) return String(String::Null());
  const std::wstring in = unitsOf(text);
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned int c = in[i];
    if (c < 0x80) {
      out += in[i];
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    }
    unsigned char bytes[4];
    const int length = utf8EncodeChar(c, bytes, sizeof bytes, 0);
    for (int k = 0; k < length; ++k) appendEscape(out, bytes[k]);
  }
  return stringOf(out);
}

String unescapeURIText(const String& text, unsigned int threshold) {
  if (text->isNull()) return String(String::Null());
  const std::wstring in = unitsOf(text);
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned int c = 0;
    const size_t length = decodeEscape(in, i, &c);
    if (length > 0 && c >= threshold) {
      appendCodePoint(out, c);
      i += length;
    } else {
      out += in[i++];
    }
  }
  return stringOf(out);
}

String removeDotSegments(const String& path) {
  if (path->isNull()) return String(String::Null());
  std::wstring p = unitsOf(path);

  // "." segments; the last character alone when the "." ends the text (/a/. -> /a/).
  // Removing one cannot make another before it, so each search goes on where it stopped.
  for (size_t i = 0; (i = findDotSegment(p, i, 1)) != std::wstring::npos;)
    p.erase(i, i + 1 == p.size() ? 1 : 2);

  // ".." segments, each with the segment before it. The mark stays in front of the ".."
  // that cannot be removed: leading ones of a relative path and those right under the root.
  // A removal can only make a new ".." where the removed text began, so the search goes
  // on from there rather than from the mark; the result is the same.
  size_t mark = 0;
  size_t from = 0;
  for (size_t i; (i = findDotSegment(p, from, 2)) != std::wstring::npos;) {
    if (i == mark || (i == mark + 1 && p[mark] == L'/')) {
      mark = from = i + 2;
      continue;
    }
    // p[i - 1] is the "/" in front of the ".."; the segment before it starts after the
    // previous "/" at or after the mark, or at the mark.
    size_t start = mark;
    for (size_t k = i - 1; k > mark; --k) {
      if (p[k - 1] == L'/') {
        start = k;
        break;
      }
    }
    const size_t end = i + 2 < p.size() ? i + 3 : i + 2;
    p.erase(start, end - start);
    from = start;
  }
  return stringOf(p);
}

}  // namespace ovra
