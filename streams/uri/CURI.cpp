#include "streams/uri/CURI.h"

#include <climits>

#include "core/errors/CParseError.h"
#include "streams/uri/URICodec.h"
#include "text/encodings/CUTF8CharEncoding.h"

// The model, the parser, building from parts and the URI text. The operations that
// derive other URIs or change this one (parent, containment, query parameters,
// resolution, relativisation) are in CURIResolve.cpp.

namespace ovra {

namespace {

using Position = IString::Position;

String absent() {
  return String(String::Null());
}

// The character index of a position, or `fallback` for the end marker.
int indexOr(Position pos, int fallback) {
  return pos.isEnd() ? fallback : pos.charIndex;
}

// An empty port text reads as 0; any other must be all decimal digits of a value that
// the port holds. Throws CParseError otherwise.
int parsePort(const String& text) {
  const String wide = toWCharString(text);
  const wchar_t* digits = static_cast<const wchar_t*>(wide->data());
  const int units = wide->byteLength() / static_cast<int>(sizeof(wchar_t));
  long long value = 0;
  for (int i = 0; i < units; ++i) {
    if (digits[i] < L'0' || digits[i] > L'9') throw CParseError(String("Error parsing integer."));
    value = value * 10 + (digits[i] - L'0');
    // Past INT_MAX the port would wrap, to -1 (no port) among others.
    if (value > INT_MAX) throw CParseError(String("Error parsing integer."));
  }
  return static_cast<int>(value);
}

}  // namespace

CURI::CURI()
    : scheme(absent()),
      rawSchemeSpecificPart(absent()),
      schemeSpecificPart(absent()),
      rawAuthority(absent()),
      authority(absent()),
      rawUserInfo(absent()),
      userInfo(absent()),
      host(absent()),
      portText(absent()),
      port(-1),
      rawPath(absent()),
      path(absent()),
      rawFileName(absent()),
      fileName(absent()),
      rawName(absent()),
      name(absent()),
      rawExtension(absent()),
      extension(absent()),
      rawParentPath(absent()),
      parentPath(absent()),
      rawQuery(absent()),
      query(absent()),
      rawFragment(absent()),
      fragment(absent()),
      relative(true),
      hierarchical(true) {}

CURI::CURI(const String& text) : CURI() {
  String prepared = unescapeURIText(text, 128);
  if (prepared->isNull()) prepared = String::copyOf(L"", 0);
  const Position colon = prepared->findFirstOf(TCountedArray<wchar_t>(L":/?#"), 0);
  if (!colon.isEnd() && prepared->charAt(colon) == L':') {
    scheme = prepared.substring(0, colon.charIndex);
    rawSchemeSpecificPart = prepared.substring(colon.charIndex + 1);
    relative = false;
  } else {
    rawSchemeSpecificPart = prepared;
  }
  splitRawSchemeSpecificPart();
  decodeAll();
  if (!path->isNull()) {
    // Only the decoded path loses its dot segments; the raw path stays as written.
    path = withoutDotSegments(path);
    deriveFromRawPath();
  }
}

CURI::CURI(const IURI& other) : CURI() {
  assign(other);
}

CURI::CURI(const CURI& other) : CURI() {
  assign(other);
}

CURI::CURI(const String& scheme, const String& path, const String& host, const String& port,
           const String& userInfo, const String& query, const String& fragment)
    : CURI() {
  this->scheme = scheme;
  relative = scheme->isNull();
  rawUserInfo = escapeURIComponent(userInfo, kURIUserInfoChars);
  this->host = host;
  portText = port;
  this->port = port->isNull() ? -1 : parsePort(port);
  if (!userInfo->isNull() || !host->isNull() || !port->isNull()) {
    String text = String::copyOf(L"", 0);
    if (!userInfo->isNull()) text = text + rawUserInfo + L"@";
    if (!host->isNull()) text = text + host;
    if (!port->isNull()) text = text + L":" + port;
    rawAuthority = text;
  }
  if (!path->isNull()) {
    // Escaped first: an edit of the decoded text could drop its unpaired surrogates.
    String escaped = escapeURIComponent(path, kURIPathChars);
    if (!host->isNull() && !path->startsWith(L"/")) escaped = escaped.prepend(L"/");
    rawPath = withoutDotSegments(escaped);
    deriveFromRawPath();
  }
  rawQuery = escapeURIComponent(query, kURIQueryChars);
  rawFragment = escapeURIComponent(fragment, kURIFragmentChars);
  rebuildRawSchemeSpecificPart();
  decodeAll();
}

CURI::CURI(const IURI& base, const IURI& reference) : CURI(reference) {
  resolve(base);
}

CURI::~CURI() {}

CURI& CURI::operator=(const IURI& other) {
  assign(other);
  return *this;
}

CURI& CURI::operator=(const CURI& other) {
  assign(other);
  return *this;
}

void CURI::assign(const IURI& other) {
  scheme = other.getScheme();
  rawSchemeSpecificPart = other.getRawSchemeSpecificPart();
  schemeSpecificPart = other.getSchemeSpecificPart();
  rawAuthority = other.getRawAuthority();
  authority = other.getAuthority();
  rawUserInfo = other.getRawUserInfo();
  userInfo = other.getUserInfo();
  host = other.getHost();
  portText = other.getPortText();
  port = other.getPort();
  rawPath = other.getRawPath();
  path = other.getPath();
  rawFileName = other.getRawFileName();
  fileName = other.getFileName();
  rawName = other.getRawName();
  name = other.getName();
  rawExtension = other.getRawExtension();
  extension = other.getExtension();
  rawParentPath = other.getRawParentPath();
  parentPath = other.getParentPath();
  rawQuery = other.getRawQuery();
  query = other.getQuery();
  rawFragment = other.getRawFragment();
  fragment = other.getFragment();
  relative = other.isRelative();
  hierarchical = other.isHierarchical();
}

String CURI::escapeCodePoint(unsigned int codePoint) {
  unsigned char bytes[4];
  const int length = utf8EncodeChar(codePoint, bytes, sizeof bytes, 0);
  static const wchar_t kHexDigits[] = L"0123456789ABCDEF";
  wchar_t text[12];
  for (int k = 0; k < length; ++k) {
    text[3 * k] = L'%';
    text[3 * k + 1] = kHexDigits[bytes[k] >> 4];
    text[3 * k + 2] = kHexDigits[bytes[k] & 0xF];
  }
  return String::copyOf(text, 3 * length);
}

String CURI::withoutDotSegments(const String& text) const {
  if (isScheme(String(L"file"))) return removeFileDotSegments(text, !host->isEmpty());
  return removeDotSegments(text);
}

void CURI::splitRawSchemeSpecificPart() {
  const String& part = rawSchemeSpecificPart;
  if (!part->startsWith(L"/") && !scheme->isNull()) {
    // Opaque: the whole part is the path; query and fragment are not split off.
    hierarchical = false;
    rawPath = part;
    return;
  }
  hierarchical = true;
  const int length = part->length();
  int pos = 0;
  const bool withAuthority = part->startsWith(L"//");
  if (withAuthority) {
    pos = indexOr(part->findFirstOf(TCountedArray<wchar_t>(L"/?#"), 2), length);
    rawAuthority = part.substring(2, pos);
    splitRawAuthority();
  }
  if (part->charAt(pos) == L'/' || (relative && !part->startsWith(L"/"))) {
    const int end = indexOr(part->findFirstOf(TCountedArray<wchar_t>(L"?#"), pos), length);
    rawPath = end > pos ? part.substring(pos, end) : absent();
    pos = end;
  }
  if (pos < length && part->charAt(pos) == L'?') {
    const int end = indexOr(part->find(static_cast<unsigned int>(L'#'), pos + 1), length);
    rawQuery = part.substring(pos + 1, end);
    pos = end;
  }
  if (pos < length && part->charAt(pos) == L'#') rawFragment = part.substring(pos + 1);
}

void CURI::splitRawAuthority() {
  rawUserInfo = absent();
  host = absent();
  portText = absent();
  port = -1;
  if (rawAuthority->isNull()) return;
  const String& text = rawAuthority;
  int hostStart = 0;
  const Position at = text->find(static_cast<unsigned int>(L'@'), 0);
  if (!at.isEnd()) {
    rawUserInfo = text.substring(0, at.charIndex);
    hostStart = at.charIndex + 1;
  }
  // The last ":" or "]": a "]" after the last ":" closes an IPv6 literal without a port.
  const Position last = text->findLastOf(TCountedArray<wchar_t>(L":]"), -1);
  if (!last.isEnd() && last.charIndex >= hostStart && text->charAt(last) == L':') {
    host = text.substring(hostStart, last.charIndex);
    portText = text.substring(last.charIndex + 1);
    port = parsePort(portText);
  } else {
    host = text.substring(hostStart);
  }
}

void CURI::deriveFromRawPath() {
  rawFileName = absent();
  rawName = absent();
  rawExtension = absent();
  rawParentPath = absent();
  if (!rawPath->isNull()) {
    const String& text = rawPath;
    const int length = text->length();
    if (!text->endsWith(L"/")) {
      const Position slash = text->findLast(static_cast<unsigned int>(L'/'), -1);
      rawFileName = slash.isEnd() ? text : text.substring(slash.charIndex + 1);
      rawName = rawFileName;
      const Position dot = rawFileName->findLast(static_cast<unsigned int>(L'.'), -1);
      if (!dot.isEnd()) rawExtension = rawFileName.substring(dot.charIndex);
      if (!slash.isEnd()) rawParentPath = text.substring(0, slash.charIndex + 1);
    } else if (length > 1) {
      const Position slash = text->findLast(static_cast<unsigned int>(L'/'), length - 2);
      if (!slash.isEnd()) {
        rawName = text.substring(slash.charIndex + 1, length - 1);
        rawParentPath = text.substring(0, slash.charIndex + 1);
      }
    } else {
      rawParentPath = text;
    }
  }
  fileName = unescapeURIText(rawFileName, 0);
  name = unescapeURIText(rawName, 0);
  extension = unescapeURIText(rawExtension, 0);
  parentPath = unescapeURIText(rawParentPath, 0);
}

void CURI::rebuildRawSchemeSpecificPart() {
  String text = String::copyOf(L"", 0);
  if (!rawAuthority->isNull()) text = text + L"//" + rawAuthority;
  if (!rawPath->isNull()) text = text + rawPath;
  if (!rawQuery->isNull()) text = text + L"?" + rawQuery;
  if (!rawFragment->isNull()) text = text + L"#" + rawFragment;
  rawSchemeSpecificPart = text;
}

void CURI::decodeAll() {
  schemeSpecificPart = unescapeURIText(rawSchemeSpecificPart, 0);
  authority = unescapeURIText(rawAuthority, 0);
  userInfo = unescapeURIText(rawUserInfo, 0);
  path = unescapeURIText(rawPath, 0);
  fileName = unescapeURIText(rawFileName, 0);
  name = unescapeURIText(rawName, 0);
  extension = unescapeURIText(rawExtension, 0);
  parentPath = unescapeURIText(rawParentPath, 0);
  query = unescapeURIText(rawQuery, 0);
  fragment = unescapeURIText(rawFragment, 0);
}

String& CURI::toString(String& out) const {
  String text = String::copyOf(L"", 0);
  if (!scheme->isNull()) text = text + scheme + L":";
  if (!rawAuthority->isNull()) text = text + L"//" + rawAuthority;
  if (!rawPath->isNull()) text = text + rawPath;
  if (!rawQuery->isNull()) text = text + L"?" + rawQuery;
  if (!rawFragment->isNull()) text = text + L"#" + rawFragment;
  out = text;
  return out;
}

bool CURI::isEmpty() const {
  return scheme->isNull() && userInfo->isNull() && host->isNull() && portText->isNull() &&
         query->isNull() && fragment->isNull() && path->isEmpty();
}

bool CURI::isRelative() const {
  return relative;
}

bool CURI::isHierarchical() const {
  return hierarchical;
}

bool CURI::isFolder() const {
  return !path->isNull() && path->endsWith(L"/");
}

bool CURI::hasScheme() const {
  return !scheme->isNull();
}

bool CURI::isScheme(const String& other) const {
  return !scheme->isNull() && scheme->equalsIgnoreCase(*other, 0, -1);
}

String CURI::getScheme() const {
  return scheme;
}

String CURI::getSchemeSpecificPart() const {
  return schemeSpecificPart;
}

String CURI::getRawSchemeSpecificPart() const {
  return rawSchemeSpecificPart;
}

bool CURI::hasAuthority() const {
  return !authority->isNull();
}

String CURI::getAuthority() const {
  return authority;
}

String CURI::getRawAuthority() const {
  return rawAuthority;
}

bool CURI::hasUserInfo() const {
  return !userInfo->isNull();
}

String CURI::getUserInfo() const {
  return userInfo;
}

String CURI::getRawUserInfo() const {
  return rawUserInfo;
}

bool CURI::hasHost() const {
  return !host->isNull();
}

String CURI::getHost() const {
  return host;
}

bool CURI::hasPort() const {
  return !portText->isNull();
}

String CURI::getPortText() const {
  return portText;
}

int CURI::getPort() const {
  return port;
}

bool CURI::hasPath() const {
  return !path->isNull();
}

String CURI::getPath() const {
  return path;
}

String CURI::getRawPath() const {
  return rawPath;
}

bool CURI::hasFileName() const {
  return !fileName->isNull();
}

String CURI::getFileName() const {
  return fileName;
}

String CURI::getRawFileName() const {
  return rawFileName;
}

bool CURI::hasName() const {
  return !name->isNull();
}

String CURI::getName() const {
  return name;
}

String CURI::getRawName() const {
  return rawName;
}

bool CURI::isExtension(const String& other) const {
  if (extension->isNull()) return other->isEmpty();
  return extension->equalsIgnoreCase(*other, 0, -1);
}

bool CURI::hasExtension() const {
  return !extension->isNull();
}

String CURI::getExtension() const {
  return extension;
}

String CURI::getRawExtension() const {
  return rawExtension;
}

bool CURI::hasParentPath() const {
  return !parentPath->isNull();
}

String CURI::getParentPath() const {
  return parentPath;
}

String CURI::getRawParentPath() const {
  return rawParentPath;
}

bool CURI::hasQuery() const {
  return !query->isNull();
}

String CURI::getQuery() const {
  return query;
}

String CURI::getRawQuery() const {
  return rawQuery;
}

bool CURI::hasFragment() const {
  return !fragment->isNull();
}

String CURI::getFragment() const {
  return fragment;
}

String CURI::getRawFragment() const {
  return rawFragment;
}

bool CURI::isRoot() const {
  return !path->isNull() && path->equals(L"/", 0, -1);
}

bool CURI::isParentRoot() const {
  return !parentPath->isNull() && parentPath->equals(L"/", 0, -1);
}

P<IURI> CURI::clone() const {
  return P<IURI>::adopt(new CURI(*this));
}

String CURI::toASCIIString() const {
  String text;
  return escapeNonASCII(toString(text));
}

String CURI::toUTF8String() const {
  String text;
  return ovra::toUTF8String(toString(text));
}

P<CURI> createURI(const IURI& uri) {
  return P<CURI>::adopt(new CURI(uri));
}

P<IURI> makeURI(String::Null, const String& path) {
  const String none = absent();
  return P<IURI>::adopt(new CURI(none, path, none, none, none, none, none));
}

}  // namespace ovra
