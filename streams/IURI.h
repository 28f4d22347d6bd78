#pragma once

#include "core/collections/IEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

// The read interface of a parsed URI (RFC 2396 generic syntax); CURI is its general
// implementation. Every component comes twice: decoded (getPath) and raw, escaped as
// written (getRawPath). An absent component is the null string, and the presence tests
// test presence: an empty component is present. toString (from IBase) gives the URI text.
//
//   CURI uri(String(L"file:///c:/a%20b.txt"));
//   String path = uri.getPath();         // "/c:/a b.txt"
//   P<IURI> copy = uri.clone();          // later changes to uri do not reach copy
class IURI : public virtual IBase {
public:
  // No scheme, user info, host, port, query or fragment, and no or an empty path.
  virtual bool isEmpty() const = 0;
  // True when the URI has no scheme.
  virtual bool isRelative() const = 0;
  // False only for an opaque URI (a scheme-specific part that does not begin with "/").
  virtual bool isHierarchical() const = 0;
  // The decoded path ends with "/".
  virtual bool isFolder() const = 0;
  // This URI lies at or under `other`: same scheme (case-sensitive), neither relative,
  // and under other's folder path or at other's path. A path that leaves the folder once
  // its dot segments and backslashes are resolved is not under it.
  virtual bool contains(const IURI& other) const = 0;

  virtual bool hasScheme() const = 0;
  // The scheme equals `scheme` ignoring case; false without a scheme.
  virtual bool isScheme(const String& scheme) const = 0;
  virtual String getScheme() const = 0;
  // Everything after the scheme's ":" (the whole text of a relative URI).
  virtual String getSchemeSpecificPart() const = 0;
  virtual String getRawSchemeSpecificPart() const = 0;

  virtual bool hasAuthority() const = 0;
  virtual String getAuthority() const = 0;
  virtual String getRawAuthority() const = 0;
  virtual bool hasUserInfo() const = 0;
  virtual String getUserInfo() const = 0;
  virtual String getRawUserInfo() const = 0;
  // The host as written, never decoded (an IPv6 literal keeps its brackets).
  virtual bool hasHost() const = 0;
  virtual String getHost() const = 0;
  // The port digits as written; getPort is -1 when there are none.
  virtual bool hasPort() const = 0;
  virtual String getPortText() const = 0;
  virtual int getPort() const = 0;

  // The decoded path has its dot segments removed when it was parsed from a text.
  virtual bool hasPath() const = 0;
  virtual String getPath() const = 0;
  virtual String getRawPath() const = 0;
  // The last segment of a path that does not end in "/".
  virtual bool hasFileName() const = 0;
  virtual String getFileName() const = 0;
  virtual String getRawFileName() const = 0;
  // The file name, or the last folder's name for a path that ends in "/".
  virtual bool hasName() const = 0;
  virtual String getName() const = 0;
  virtual String getRawName() const = 0;
  // The extension equals `extension` (".xml") ignoring case; without an extension, true
  // exactly for an empty argument.
  virtual bool isExtension(const String& extension) const = 0;
  // The file name from its last "." on, the "." included.
  virtual bool hasExtension() const = 0;
  virtual String getExtension() const = 0;
  virtual String getRawExtension() const = 0;
  // The path up to and including its last "/" (for a folder path, the "/" before the
  // last folder).
  virtual bool hasParentPath() const = 0;
  virtual String getParentPath() const = 0;
  virtual String getRawParentPath() const = 0;
  // A new URI of the parent folder, keeping query and fragment; null without a parent
  // path. Throws CParseError when the port text is not a number.
  virtual P<IURI> getParent() const = 0;
  // A copy of a folder URI, the parent of any other URI with a parent path, else null.
  // Throws CParseError as getParent does.
  virtual P<IURI> getFolder() const = 0;

  virtual bool hasQuery() const = 0;
  virtual String getQuery() const = 0;
  virtual String getRawQuery() const = 0;
  // The names of the query's "&"-separated pairs, in order, duplicates included (each
  // an IString); empty fields are left out.
  virtual P<IEnum> getQueryParameterNames() const = 0;
  // The decoded value of the first pair whose name matches ignoring case; the null
  // string when no pair matches.
  virtual String getQueryParameter(const String& name) const = 0;

  virtual bool hasFragment() const = 0;
  virtual String getFragment() const = 0;
  virtual String getRawFragment() const = 0;

  // The decoded path is "/"; the decoded parent path is "/".
  virtual bool isRoot() const = 0;
  virtual bool isParentRoot() const = 0;

  // Turns this relative URI into the absolute one it names against `base` (RFC 2396,
  // section 5.2); an absolute URI stays as it is. Throws CParseError when the base's
  // authority holds a port that is not a number.
  virtual void resolve(const IURI& base) = 0;
  // Turns this URI into a reference relative to the folder URI `base` when both have
  // the same scheme and share a leading path segment (or the base is the root);
  // otherwise it stays as it is. Raises nothing.
  virtual void makeRelativeTo(const IURI& base) = 0;

  // A new, independent copy of the URI (count 1, adopted by the result).
  virtual P<IURI> clone() const = 0;
  // The URI text with every non-ASCII character escaped as UTF-8 bytes.
  virtual String toASCIIString() const = 0;
  // The URI text as a UTF-8 string.
  virtual String toUTF8String() const = 0;
};

}  // namespace ovra
