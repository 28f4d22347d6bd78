#include "streams/uri/CURI.h"

#include <string>
#include <vector>

#include "core/collections/IArray.h"
#include "streams/uri/URICodec.h"
#include "text/CStringTokenizerEnum.h"

// CURI's operations that derive other URIs from this one or change it in place: parent
// and folder, containment, query parameters, resolution and relativisation.

namespace ovra {

namespace {

using Position = IString::Position;

String absent() {
  return String(String::Null());
}

String emptyText() {
  return String::copyOf(L"", 0);
}

// Schemes compare case-sensitively; two absent schemes are equal.
bool sameScheme(const String& a, const String& b) {
  if (a->isNull() || b->isNull()) return a->isNull() && b->isNull();
  return a == b;
}

// A decoded path as Windows walks it: a backslash (from "%5C") separates too, a run of
// separators counts as one (so a ".." after "//" climbs out of the folder in front of
// it rather than taking an empty segment away), and ".." climbs, wherever the dot
// segments came from; in a "file" URI it stays below the drive or the share.
String walkedPath(const IURI& uri) {
  const String path = uri.getPath();
  if (path->isNull()) return path;
  const String wide = toWCharString(path);
  const wchar_t* units = static_cast<const wchar_t*>(wide->data());
  const size_t count = static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t);
  std::wstring walked;
  walked.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const wchar_t c = units[i] == L'\\' ? L'/' : units[i];
    if (c != L'/' || walked.empty() || walked.back() != L'/') walked += c;
  }
  const String text = String::copyOf(walked.data(), static_cast<int>(walked.size()));
  if (uri.isScheme(String(L"file"))) return removeFileDotSegments(text, !uri.getHost()->isEmpty());
  return removeDotSegments(text);
}

// The segments of a raw path without its leading "/"; a trailing "/" adds none. An empty
// segment ("a//b") is kept as an empty text, so that the path keeps its shape.
std::vector<String> segmentsOf(const String& rawPath) {
  std::vector<String> segments;
  if (rawPath->isNull()) return segments;
  const String rest = rawPath->startsWith(L"/") ? rawPath.substring(1) : rawPath;
  P<CStringTokenizerEnum> tokens = CStringTokenizerEnum::create(rest, L'/');
  while (tokens->hasMoreElements()) {
    P<IString> segment = tokens->nextElement();
    segments.push_back(segment ? String(std::move(segment)) : emptyText());
  }
  return segments;
}

}  // namespace

bool CURI::contains(const IURI& other) const {
  if (!sameScheme(scheme, other.getScheme())) return false;
  if (relative || other.isRelative()) return false;
  if (!other.isFolder()) return rawPath == other.getRawPath();
  if (!rawPath->startsWith(*other.getRawPath(), 0)) return false;
  // The raw text may begin with the folder while the path it names lies outside it
  // (/a/b/../../x, /a/b/..%5C..%5Cx, /a/b//..%5Cx).
  const String walked = walkedPath(*this);
  return !walked->isNull() && walked->startsWith(*walkedPath(other), 0);
}

// A base that has an authority but no path stands for the root, so the reference's path
// does not run into the host name ("g" against x://a is x://a/g, not x://ag).
String CURI::mergedPath(const IURI& base, bool baseHasAuthority) const {
  const String basePath = base.getRawPath();
  const String reference = rawPath->isNull() ? emptyText() : rawPath;
  if (basePath->isEmpty() && baseHasAuthority) return withoutDotSegments(reference.prepend(L"/"));
  if (basePath->isNull()) return rawPath;
  const Position slash = basePath->findLast(static_cast<unsigned int>(L'/'), -1);
  const String folder = slash.isEnd() ? emptyText() : basePath.substring(0, slash.charIndex + 1);
  return withoutDotSegments(folder + reference);
}

P<IURI> CURI::getParent() const {
  if (parentPath->isNull()) return P<IURI>();
  return P<IURI>::adopt(new CURI(scheme, parentPath, host, portText, userInfo, query, fragment));
}

P<IURI> CURI::getFolder() const {
  if (isFolder()) return clone();
  return getParent();
}

P<IEnum> CURI::getQueryParameterNames() const {
  P<IArray> names = createArray();
  if (!query->isNull()) {
    P<CStringTokenizerEnum> fields = CStringTokenizerEnum::create(query, L'&');
    while (fields->hasMoreElements()) {
      P<IString> field = fields->nextElement();
      // An empty field ("a=1&&b=2") names no parameter.
      if (!field) continue;
      const String piece(std::move(field));
      const Position equals = piece->find(static_cast<unsigned int>(L'='), 0);
      const String wide =
          toWCharString(equals.isEnd() ? piece : piece.substring(Position(), equals));
      const int units = wide->byteLength() / static_cast<int>(sizeof(wchar_t));
      names->add(String::copyOf(static_cast<const wchar_t*>(wide->data()), units).getPointer());
    }
  }
  return getEnum(names);
}

String CURI::getQueryParameter(const String& wanted) const {
  const String text = query->isNull() ? emptyText() : query;
  const int nameLength = wanted->length();
  Position pos;
  for (;;) {
    if (text->startsWithIgnoreCase(*wanted, pos)) {
      const Position after = text->advance(pos, nameLength);
      if (text->charAt(after) == L'=') {
        const Position value = text->advance(after, 1);
        const Position end = text->find(static_cast<unsigned int>(L'&'), value);
        return unescapeURIText(text.substring(value, end), 0);
      }
    }
    const Position ampersand = text->find(static_cast<unsigned int>(L'&'), pos);
    if (ampersand.isEnd()) return absent();
    pos = text->advance(ampersand, 1);
  }
}

void CURI::resolve(const IURI& base) {
  if (!relative) return;
  if (scheme->isNull() && authority->isNull() && path->isNull() && query->isNull()) {
    // At most a fragment: the base itself, with this fragment or none.
    const String keptRawFragment = rawFragment;
    const String keptFragment = fragment;
    assign(base);
    rawFragment = keptRawFragment;
    fragment = keptFragment;
    // The scheme-specific part holds the fragment, so it follows the new one.
    rebuildRawSchemeSpecificPart();
    schemeSpecificPart = unescapeURIText(rawSchemeSpecificPart, 0);
  } else {
    const bool takesAuthority = authority->isNull() && base.hasAuthority();
    if (takesAuthority) {
      // A bad port in the base fails here, before this URI has changed.
      CURI probe;
      probe.rawAuthority = base.getRawAuthority();
      probe.splitRawAuthority();
    }
    if (base.hasScheme()) scheme = base.getScheme();
    if (authority->isNull()) {
      if (takesAuthority) rawAuthority = base.getRawAuthority();
      // The host first: the merge keeps a "file" URI's share.
      splitRawAuthority();
      if (rawPath->isNull() || !rawPath->startsWith(L"/")) {
        rawPath = mergedPath(base, takesAuthority);
        deriveFromRawPath();
      }
      rebuildRawSchemeSpecificPart();
      decodeAll();
    }
  }
  if (!scheme->isNull()) relative = false;
}

void CURI::makeRelativeTo(const IURI& base) {
  if (relative || !sameScheme(scheme, base.getScheme())) return;
  const std::vector<String> own = segmentsOf(rawPath);
  const std::vector<String> baseSegments = segmentsOf(base.getRawPath());
  size_t common = 0;
  while (common < own.size() && common < baseSegments.size() && own[common] == baseSegments[common])
    ++common;
  if (common == 0 && !base.isRoot()) return;

  // Every base segment counts as a folder, its last one included.
  String relativePath = emptyText();
  for (size_t i = common; i < baseSegments.size(); ++i) relativePath = relativePath + L"../";
  for (size_t i = common; i < own.size(); ++i) relativePath = relativePath + own[i] + L"/";
  if (!isFolder() && relativePath->endsWith(L"/"))
    relativePath = relativePath.substring(0, relativePath->length() - 1);
  // Without a leading "../", an empty first segment would make the path rooted (a//b
  // relative to a/ is /b, not .//b) and a ":" in it would read as a scheme (c:/x).
  if (common == baseSegments.size() && common < own.size() &&
      (own[common]->isEmpty() || !own[common]->find(static_cast<unsigned int>(L':'), 0).isEnd()))
    relativePath = relativePath.prepend(L"./");

  scheme = absent();
  relative = true;
  rawAuthority = absent();
  splitRawAuthority();
  rawPath = relativePath;
  deriveFromRawPath();
  rebuildRawSchemeSpecificPart();
  decodeAll();
}

}  // namespace ovra
