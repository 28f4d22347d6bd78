#pragma once

#include "core/collections/IEnum.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// A URI split after the generic syntax of RFC 2396. Any text parses: the class checks
// no format, keeps malformed escapes as written and reports missing components as
// absent. Each component is kept raw (escaped as written, but with escapes of non-ASCII
// characters already replaced by their characters) and decoded; the file name, name,
// extension and parent path are derived from the raw path. Components are UTF-16 strings.
//
//   P<CURI> uri = P<CURI>::adopt(new CURI(String(L"file:///c:/music/a.flac")));
//   uri->isExtension(String(L".FLAC"));                  // true
//   CURI song(*base, CURI(String(L"../b.flac")));       // resolved against base
class CURI : public CObject, public virtual IURI {
public:
  // Every component absent, port -1, relative and hierarchical.
  CURI();
  // Parses a URI text. Throws CParseError when the port is not a number or does not
  // fit an int.
  explicit CURI(const String& text);
  // Copies every component of `other` through its getters, without parsing.
  explicit CURI(const IURI& other);
  CURI(const CURI& other);
  // Builds a URI from decoded parts, any of which may be the null string: user info,
  // path, query and fragment are escaped, the path gets a leading "/" when a host is
  // given and loses its dot segments. Throws CParseError when `port` is not a number or
  // does not fit an int.
  CURI(const String& scheme, const String& path, const String& host, const String& port,
       const String& userInfo, const String& query, const String& fragment);
  // The reference resolved against the base. Throws CParseError when the base's
  // authority holds a port that is not a number.
  CURI(const IURI& base, const IURI& reference);
  ~CURI() override;

  // Every component, the port and both flags become those of `other`.
  CURI& operator=(const IURI& other);
  CURI& operator=(const CURI& other);

  // "%" and two upper-case hexadecimal digits for each UTF-8 byte of the code point;
  // the empty string for a code point that UTF-8 cannot encode (above U+10FFFF).
  static String escapeCodePoint(unsigned int codePoint);

  // The URI text from the raw components: scheme ":", "//" authority, path, "?" query,
  // "#" fragment, each only when present.
  String& toString(String& out) const override;

  bool isEmpty() const override;
  bool isRelative() const override;
  bool isHierarchical() const override;
  bool isFolder() const override;
  bool contains(const IURI& other) const override;
  bool hasScheme() const override;
  bool isScheme(const String& scheme) const override;
  String getScheme() const override;
  String getSchemeSpecificPart() const override;
  String getRawSchemeSpecificPart() const override;
  bool hasAuthority() const override;
  String getAuthority() const override;
  String getRawAuthority() const override;
  bool hasUserInfo() const override;
  String getUserInfo() const override;
  String getRawUserInfo() const override;
  bool hasHost() const override;
  String getHost() const override;
  bool hasPort() const override;
  String getPortText() const override;
  int getPort() const override;
  bool hasPath() const override;
  String getPath() const override;
  String getRawPath() const override;
  bool hasFileName() const override;
  String getFileName() const override;
  String getRawFileName() const override;
  bool hasName() const override;
  String getName() const override;
  String getRawName() const override;
  bool isExtension(const String& extension) const override;
  bool hasExtension() const override;
  String getExtension() const override;
  String getRawExtension() const override;
  bool hasParentPath() const override;
  String getParentPath() const override;
  String getRawParentPath() const override;
  P<IURI> getParent() const override;
  P<IURI> getFolder() const override;
  bool hasQuery() const override;
  String getQuery() const override;
  String getRawQuery() const override;
  P<IEnum> getQueryParameterNames() const override;
  String getQueryParameter(const String& name) const override;
  bool hasFragment() const override;
  String getFragment() const override;
  String getRawFragment() const override;
  bool isRoot() const override;
  bool isParentRoot() const override;
  void resolve(const IURI& base) override;
  void makeRelativeTo(const IURI& base) override;
  P<IURI> clone() const override;
  String toASCIIString() const override;
  String toUTF8String() const override;

private:
  void assign(const IURI& other);
  // Splits the raw scheme-specific part into authority, path, query and fragment.
  void splitRawSchemeSpecificPart();
  // Splits the raw authority into user info, host and port text, and reads the port.
  // Throws CParseError when the port text is not a number or does not fit an int.
  void splitRawAuthority();
  // The path without dot segments; in a "file" URI ".." stays below the drive or the
  // share (removeFileDotSegments).
  String withoutDotSegments(const String& path) const;
  // The base's folder followed by the raw path, without dot segments. Throws nothing.
  String mergedPath(const IURI& base, bool baseHasAuthority) const;
  // The raw file name, name, extension and parent path from the raw path.
  void deriveFromRawPath();
  // "//" authority, path, "?" query and "#" fragment from the raw components.
  void rebuildRawSchemeSpecificPart();
  // Every decoded component as the full unescape of its raw twin.
  void decodeAll();

  String scheme;
  String rawSchemeSpecificPart, schemeSpecificPart;
  String rawAuthority, authority;
  String rawUserInfo, userInfo;
  String host;
  String portText;
  int port;
  String rawPath, path;
  String rawFileName, fileName;
  String rawName, name;
  String rawExtension, extension;
  String rawParentPath, parentPath;
  String rawQuery, query;
  String rawFragment, fragment;
  bool relative;
  bool hierarchical;
};

// A new CURI copied from `uri`.
P<CURI> createURI(const IURI& uri);

// A relative URI whose only part is `path`, escaped as a path and without dot segments,
// as built from parts with every other part absent. Throws nothing.
//
//   P<IURI> entry = makeURI(String::Null(), String(L"a b/"));  // "a%20b/"
//   entry->resolve(*folder);
P<IURI> makeURI(String::Null, const String& path);

}  // namespace ovra
