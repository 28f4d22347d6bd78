#include "streams/uri/URICodec.h"

#include <cwchar>
#include <string>
#include <vector>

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

bool isHighSurrogate(unsigned int unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}

bool isLowSurrogate(unsigned int unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

// A surrogate unit at `i` that is no half of a pair.
bool isUnpairedSurrogate(const std::wstring& text, size_t i) {
  if (isHighSurrogate(text[i])) return i + 1 >= text.size() || !isLowSurrogate(text[i + 1]);
  if (isLowSurrogate(text[i])) return i == 0 || !isHighSurrogate(text[i - 1]);
  return false;
}

// The escapes of the UTF-8 form of a code point, a surrogate too; nothing above U+10FFFF.
void appendUTF8Escapes(std::wstring& out, unsigned int c) {
  unsigned char bytes[4];
  const int length = utf8EncodeChar(c, bytes, sizeof bytes, 0);
  for (int k = 0; k < length; ++k) appendEscape(out, bytes[k]);
}

// The path without dot segments, in one pass over its segments with an output buffer
// (RFC 3986, section 5.2.4). A "." goes; a ".." goes together with the last segment
// written, unless there is none to take: nothing written yet, a ".." that stayed, or only
// the empty segment in front of a leading "/" (the root). Such a ".." stays, or with
// `climbsStayAtRoot` goes alone when it stands at the root. A "." or ".." at the end
// leaves the "/" before it.
std::wstring withoutDotSegments(const std::wstring& path, bool climbsStayAtRoot) {
  std::wstring out;
  out.reserve(path.size());
  std::vector<size_t> starts;  // where each segment written begins in `out`
  const auto write = [&](size_t begin, size_t length) {
    if (!starts.empty()) out += L'/';
    starts.push_back(out.size());
    out.append(path, begin, length);
  };
  const auto lastIsDots = [&] {
    return out.size() - starts.back() == 2 && out.compare(starts.back(), 2, L"..") == 0;
  };
  for (size_t begin = 0;;) {
    size_t end = path.find(L'/', begin);
    const bool last = end == std::wstring::npos;
    if (last) end = path.size();
    const size_t length = end - begin;
    const bool dot = length == 1 && path[begin] == L'.';
    const bool dots = length == 2 && path[begin] == L'.' && path[begin + 1] == L'.';
    if (dot) {
      if (last) write(end, 0);
    } else if (dots) {
      const bool atRoot = starts.size() == 1 && out.empty();
      if (!starts.empty() && !atRoot && !lastIsDots()) {
        const size_t start = starts.back();
        starts.pop_back();
        out.resize(starts.empty() ? 0 : start - 1);
        if (last) write(end, 0);
      } else if (atRoot && climbsStayAtRoot) {
        if (last) write(end, 0);
      } else {
        write(begin, length);
      }
    } else {
      write(begin, length);
    }
    if (last) return out;
    begin = end + 1;
  }
}

bool isDotSegment(const std::wstring& path, size_t begin, size_t end) {
  return (end - begin == 1 && path[begin] == L'.') ||
         (end - begin == 2 && path[begin] == L'.' && path[begin + 1] == L'.');
}

// The end of the segment that begins at `begin`.
size_t segmentEnd(const std::wstring& path, size_t begin) {
  const size_t slash = path.find(L'/', begin);
  return slash == std::wstring::npos ? path.size() : slash;
}

// The length of the root of a "file" URI's path, 0 when it has none: "/c:" before "/"
// or the end; under a host, "/" and the share; else "//server/share".
size_t fileRootLength(const std::wstring& path, bool underHost) {
  if (path.empty() || path[0] != L'/') return 0;
  if (underHost) {
    const size_t end = segmentEnd(path, 1);
    return end == 1 || isDotSegment(path, 1, end) ? 0 : end;
  }
  // Windows reads any character before the ":" as a drive letter, as the path converter does.
  const bool drive = path.size() >= 3 && path[1] != L'/' && path[1] != L'\\' && path[2] == L':';
  if (drive && (path.size() == 3 || path[3] == L'/')) return 3;
  if (path.size() < 2 || path[1] != L'/') return 0;
  const size_t serverEnd = segmentEnd(path, 2);
  if (serverEnd == 2 || serverEnd == path.size() || isDotSegment(path, 2, serverEnd)) return 0;
  const size_t shareEnd = segmentEnd(path, serverEnd + 1);
  return shareEnd == serverEnd + 1 || isDotSegment(path, serverEnd + 1, shareEnd) ? 0 : shareEnd;
}

}  // namespace

String escapeURIComponent(const String& text, const wchar_t* keptChars) {
  if (text->isNull()) return String(String::Null());
  const std::wstring in = unitsOf(text);
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const wchar_t c = in[i];
    // wcschr finds the terminator too, so U+0000 is tested apart.
    if (c < 0x80 && !isUnreserved(c) && (c == 0 || !std::wcschr(keptChars, c)))
      appendEscape(out, c);
    else if (isUnpairedSurrogate(in, i))
      appendUTF8Escapes(out, c);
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
    // An unpaired unit is written as the surrogate code point it is.
    if (isHighSurrogate(c) && !isUnpairedSurrogate(in, i)) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    }
    appendUTF8Escapes(out, c);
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
    const bool surrogate = length > 0 && c >= 0xD800 && c < 0xE000;
    if (threshold > 0 && surrogate) {
      out.append(in, i, length);
      i += length;
    } else if (length > 0 && c >= threshold) {
      appendCodePoint(out, c);
      i += length;
    } else if (threshold > 0 && isUnpairedSurrogate(in, i)) {
      appendUTF8Escapes(out, in[i++]);
    } else {
      out += in[i++];
    }
  }
  return stringOf(out);
}

String removeDotSegments(const String& path) {
  if (path->isNull()) return String(String::Null());
  return stringOf(withoutDotSegments(unitsOf(path), false));
}

String removeFileDotSegments(const String& path, bool underHost) {
  if (path->isNull()) return String(String::Null());
  const std::wstring units = unitsOf(path);
  const size_t root = fileRootLength(units, underHost);
  if (root == 0) return stringOf(withoutDotSegments(units, false));
  return stringOf(units.substr(0, root) + withoutDotSegments(units.substr(root), true));
}

}  // namespace ovra
