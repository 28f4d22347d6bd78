/*
 * Checks CURI from the outside: text goes in through the parser or separate parts through the
 * seven-argument constructor, and the getters, predicates and text forms are compared with
 * expected values. Most tests run a table of cases, turning both the expected and the actual
 * component into a printable form that keeps an absent component apart from an empty one. The
 * recurring theme is the pair of forms a component has: raw, with escapes, and decoded. Later
 * tests cover operations on whole URIs, such as finding the parent, resolving, containing, copying
 * and assigning. No state is shared between tests.
 */
#include "streams/uri/CURI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/CParseError.h"
#include "tests/support/StringConversions.h"
#include "text/encodings/ICharEncoding.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::stringOf;
using testsupport::wide;

// A component as the tests compare it: its text in quotes, or "absent".
std::string shown(const String& text) {
  // The missing quotes matter: a null string gives absent, an empty one gives '', and a component
  // whose text really is "absent" gives 'absent', so the three can't be confused.
  if (text->isNull()) return "absent";
  // The converted string stays in a local because the data pointer and byte length read below
  // belong to it. Passing the length also keeps an embedded NUL from cutting the result short.
  String converted = toUTF8String(text);
  return "'" +
         std::string(static_cast<const char*>(converted->data()),
                     static_cast<size_t>(converted->byteLength())) +
         "'";
}

// Expected values go through the same conversion as actual ones, so non-ASCII text is compared as
// UTF-8 bytes on both sides. A null pointer is caught here, before a String is built from it.
std::string shown(const wchar_t* text) {
  return text ? shown(String(text)) : std::string("absent");
}

std::string textOf(const IURI& uri) {
  String text;
  return shown(uri.toString(text));
}

// A new CURI starts with a reference count of one, and adopt hands that reference to the smart
// pointer.
P<CURI> parse(const wchar_t* text) {
  return P<CURI>::adopt(new CURI(String(text)));
}

const wchar_t* const kAbsent = nullptr;

struct ParseCase {
  const wchar_t* text;
  const wchar_t* scheme;
  const wchar_t* rawAuthority;
  const wchar_t* userInfo;
  const wchar_t* host;
  const wchar_t* portText;
  int port;
  const wchar_t* rawPath;
  const wchar_t* path;
  const wchar_t* query;
  const wchar_t* fragment;
  // True exactly when the row has no scheme.
  bool relative;
  // False when a scheme is followed by something other than a slash, as in urn:item:42 or c:\x.
  // The relative texts here count as hierarchical, with or without a leading slash.
  bool hierarchical;
};

TEST(CURITest, ParsingSplitsTheComponents) {
  // Splitting comes before decoding, so an escaped delimiter separates nothing: u%40v:pw@h has the
  // user info u@v:pw. With a@b@h:1 the first @ ends the user info, leaving the host b@h. Decoding
  // is done once, so %2541 becomes %41 and not A, and malformed escapes such as %4 and %ZZ stay as
  // written. A lone %E9, which is not valid UTF-8, still gives the character U+00E9. Dot segments
  // go after decoding, which is why /a/%2E%2E/b ends as /b.
  const std::vector<ParseCase> cases = {
      {L"file:///c:/music/a.flac", L"file", L"", kAbsent, L"", kAbsent, -1, L"/c:/music/a.flac",
       L"/c:/music/a.flac", kAbsent, kAbsent, false, true},
      {L"file://server/share/x.txt", L"file", L"server", kAbsent, L"server", kAbsent, -1,
       L"/share/x.txt", L"/share/x.txt", kAbsent, kAbsent, false, true},
      {L"file://", L"file", L"", kAbsent, L"", kAbsent, -1, kAbsent, kAbsent, kAbsent, kAbsent,
       false, true},
      // Opaque: the path is the whole scheme-specific part.
      {L"urn:item:42?x#y", L"urn", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"item:42?x#y",
       L"item:42?x#y", kAbsent, kAbsent, false, false},
      {L"c:/x", L"c", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/x", L"/x", kAbsent, kAbsent, false,
       true},
      {L"c:\\x", L"c", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"\\x", L"\\x", kAbsent, kAbsent,
       false, false},
      {L"/c:/x", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/c:/x", L"/c:/x", kAbsent,
       kAbsent, true, true},
      {L"//host/p", kAbsent, L"host", kAbsent, L"host", kAbsent, -1, L"/p", L"/p", kAbsent, kAbsent,
       true, true},
      {L"a/b", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, -1, L"a/b", L"a/b", kAbsent, kAbsent,
       true, true},
      {L"?q", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, -1, kAbsent, kAbsent, L"q", kAbsent,
       true, true},
      {L"#f", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, -1, kAbsent, kAbsent, kAbsent, L"f",
       true, true},
      {L"", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, -1, kAbsent, kAbsent, kAbsent, kAbsent,
       true, true},
      {L"x://h?q#f", L"x", L"h", kAbsent, L"h", kAbsent, -1, kAbsent, kAbsent, L"q", L"f", false,
       true},
      {L"x:/p?#", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/p", L"/p", L"", L"", false,
       true},
      // Authorities: user info, IPv6 literals, empty and missing ports.
      {L"x://someone@[::1]:8080/p", L"x", L"someone@[::1]:8080", L"someone", L"[::1]", L"8080",
       8080, L"/p", L"/p", kAbsent, kAbsent, false, true},
      {L"x://[::1]/p", L"x", L"[::1]", kAbsent, L"[::1]", kAbsent, -1, L"/p", L"/p", kAbsent,
       kAbsent, false, true},
      {L"x://[fe80::1%25eth0]:81", L"x", L"[fe80::1%25eth0]:81", kAbsent, L"[fe80::1%25eth0]",
       L"81", 81, kAbsent, kAbsent, kAbsent, kAbsent, false, true},
      {L"x://h:/p", L"x", L"h:", kAbsent, L"h", L"", 0, L"/p", L"/p", kAbsent, kAbsent, false,
       true},
      {L"x://u%40v:pw@h", L"x", L"u%40v:pw@h", L"u@v:pw", L"h", kAbsent, -1, kAbsent, kAbsent,
       kAbsent, kAbsent, false, true},
      {L"x://a@b@h:1", L"x", L"a@b@h:1", L"a", L"b@h", L"1", 1, kAbsent, kAbsent, kAbsent, kAbsent,
       false, true},
      // Escapes: ASCII ones stay in the raw form, non-ASCII ones are characters there.
      {L"x:/%41?%41#%41", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/%41", L"/A", L"A", L"A",
       false, true},
      {L"x:/%C3%A9/%E9", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/\u00E9/\u00E9",
       L"/\u00E9/\u00E9", kAbsent, kAbsent, false, true},
      {L"x:/%4/%ZZ/%25/%2541", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/%4/%ZZ/%25/%2541",
       L"/%4/%ZZ/%/%41", kAbsent, kAbsent, false, true},
      {L"x:/a%3Fb%23c", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/a%3Fb%23c", L"/a?b#c",
       kAbsent, kAbsent, false, true},
      // Only the decoded path loses its dot segments.
      {L"file:///a/./b/../c%20d.txt", L"file", L"", kAbsent, L"", kAbsent, -1,
       L"/a/./b/../c%20d.txt", L"/a/c d.txt", kAbsent, kAbsent, false, true},
      {L"x:/a/%2E%2E/b", L"x", kAbsent, kAbsent, kAbsent, kAbsent, -1, L"/a/%2E%2E/b", L"/b",
       kAbsent, kAbsent, false, true},
  };
  for (const ParseCase& c : cases) {
    // The checks below report the same lines for each row, so the trace is what tells which input
    // failed.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    P<CURI> uri = parse(c.text);
    EXPECT_EQ(shown(uri->getScheme()), shown(c.scheme));
    EXPECT_EQ(shown(uri->getRawAuthority()), shown(c.rawAuthority));
    EXPECT_EQ(shown(uri->getUserInfo()), shown(c.userInfo));
    EXPECT_EQ(shown(uri->getHost()), shown(c.host));
    EXPECT_EQ(shown(uri->getPortText()), shown(c.portText));
    EXPECT_EQ(uri->getPort(), c.port);
    EXPECT_EQ(shown(uri->getRawPath()), shown(c.rawPath));
    EXPECT_EQ(shown(uri->getPath()), shown(c.path));
    EXPECT_EQ(shown(uri->getQuery()), shown(c.query));
    EXPECT_EQ(shown(uri->getFragment()), shown(c.fragment));
    EXPECT_EQ(uri->isRelative(), c.relative);
    EXPECT_EQ(uri->isHierarchical(), c.hierarchical);
    // The presence tests test presence, not emptiness.
    EXPECT_EQ(uri->hasScheme(), c.scheme != nullptr);
    EXPECT_EQ(uri->hasAuthority(), c.rawAuthority != nullptr);
    EXPECT_EQ(uri->hasUserInfo(), c.userInfo != nullptr);
    EXPECT_EQ(uri->hasHost(), c.host != nullptr);
    EXPECT_EQ(uri->hasPort(), c.portText != nullptr);
    EXPECT_EQ(uri->hasPath(), c.path != nullptr);
    EXPECT_EQ(uri->hasQuery(), c.query != nullptr);
    EXPECT_EQ(uri->hasFragment(), c.fragment != nullptr);
  }
}

TEST(CURITest, RawAndDecodedTwinsOfTheOtherComponents) {
  // Escapes are put in the user info, path, query and fragment, and some of them stand for
  // delimiters, so the raw and decoded forms differ in each.
  P<CURI> uri = parse(L"x://u%20v@h/p%20q?a=%41%26#%23f");
  // The scheme-specific part runs from after the first colon to the end of the text, so it takes
  // in the query and the fragment too.
  EXPECT_EQ(shown(uri->getRawSchemeSpecificPart()), "'//u%20v@h/p%20q?a=%41%26#%23f'");
  // Decoding loses structure: the first # is the delimiter and the second comes from %23. Code
  // that needs to split the text again must use the raw form.
  EXPECT_EQ(shown(uri->getSchemeSpecificPart()), "'//u v@h/p q?a=A&##f'");
  EXPECT_EQ(shown(uri->getAuthority()), "'u v@h'");
  EXPECT_EQ(shown(uri->getRawUserInfo()), "'u%20v'");
  EXPECT_EQ(shown(uri->getRawQuery()), "'a=%41%26'");
  // The & comes from %26 and is data, but looks just like a parameter separator once decoded.
  EXPECT_EQ(shown(uri->getQuery()), "'a=A&'");
  EXPECT_EQ(shown(uri->getRawFragment()), "'%23f'");
  EXPECT_EQ(shown(uri->getFragment()), "'#f'");
  // A relative URI's scheme-specific part is its whole text.
  EXPECT_EQ(shown(parse(L"a/b?c")->getRawSchemeSpecificPart()), "'a/b?c'");
  // The getters hand out the stored strings, not copies.
  EXPECT_EQ(uri->getPath().get(), uri->getPath().get());
}

// What is derived from the path of one text. As in ParseCase, a null pointer means absent.
struct DerivedCase {
  const wchar_t* text;
  const wchar_t* rawFileName;
  const wchar_t* fileName;
  // The file name if there is one, otherwise the last folder: /a/b/ has no file name but the name
  // b. The root has neither.
  const wchar_t* name;
  // Starts at the last dot of the raw file name and includes it, so b.tar.gz gives .gz, b. gives a
  // single dot and .profile is extension as a whole. A dot in a folder name, as in /a.d/b, doesn't
  // count.
  const wchar_t* extension;
  // Ends with the slash before the name. The root is its own parent path, and a path with no
  // folder before the name, such as a or a/, has none.
  const wchar_t* rawParentPath;
  const wchar_t* parentPath;
};

TEST(CURITest, FileNameNameExtensionAndParentComeFromTheRawPath) {
  // The second row shows the source of these values: the parent keeps /a/./b/../ although the
  // decoded path of the same URI has lost its dot segments.
  const std::vector<DerivedCase> cases = {
      {L"file:///c:/music/a.flac", L"a.flac", L"a.flac", L"a.flac", L".flac", L"/c:/music/",
       L"/c:/music/"},
      {L"file:///a/./b/../c%20d.txt", L"c%20d.txt", L"c d.txt", L"c d.txt", L".txt", L"/a/./b/../",
       L"/a/./b/../"},
      {L"file:///a/b/", kAbsent, kAbsent, L"b", kAbsent, L"/a/", L"/a/"},
      {L"file:///", kAbsent, kAbsent, kAbsent, kAbsent, L"/", L"/"},
      {L"file:///a/.profile", L".profile", L".profile", L".profile", L".profile", L"/a/", L"/a/"},
      {L"file:///a/b.", L"b.", L"b.", L"b.", L".", L"/a/", L"/a/"},
      {L"file:///a/b.tar.gz", L"b.tar.gz", L"b.tar.gz", L"b.tar.gz", L".gz", L"/a/", L"/a/"},
      {L"file:///a.d/b", L"b", L"b", L"b", kAbsent, L"/a.d/", L"/a.d/"},
      {L"a", L"a", L"a", L"a", kAbsent, kAbsent, kAbsent},
      {L"a/", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
      // An escaped "." or "/" separates nothing in the raw path.
      {L"x:/%C3%A9%2Fx%2E", L"\u00E9%2Fx%2E", L"\u00E9/x.", L"\u00E9/x.", kAbsent, L"/", L"/"},
      {L"x://h", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
  };
  for (const DerivedCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    P<CURI> uri = parse(c.text);
    EXPECT_EQ(shown(uri->getRawFileName()), shown(c.rawFileName));
    EXPECT_EQ(shown(uri->getFileName()), shown(c.fileName));
    EXPECT_EQ(shown(uri->getName()), shown(c.name));
    // For a folder such as /a/b/ the name is b while the raw file name is absent, so the two can
    // be compared only when there is a file name.
    if (c.rawFileName) {
      EXPECT_EQ(shown(uri->getRawName()), shown(c.rawFileName));
    }
    EXPECT_EQ(shown(uri->getExtension()), shown(c.extension));
    EXPECT_EQ(shown(uri->getRawParentPath()), shown(c.rawParentPath));
    EXPECT_EQ(shown(uri->getParentPath()), shown(c.parentPath));
    EXPECT_EQ(uri->hasFileName(), c.fileName != nullptr);
    EXPECT_EQ(uri->hasName(), c.name != nullptr);
    EXPECT_EQ(uri->hasExtension(), c.extension != nullptr);
    EXPECT_EQ(uri->hasParentPath(), c.parentPath != nullptr);
  }
}

TEST(CURITest, Predicates) {
  P<CURI> flac = parse(L"file:///c:/music/a.flac");
  // Schemes and extensions are compared as whole strings and without regard to case. The extension
  // must be given with its dot.
  EXPECT_TRUE(flac->isScheme(String(L"FILE")));
  EXPECT_FALSE(flac->isScheme(String(L"fil")));
  EXPECT_TRUE(flac->isExtension(String(L".FLAC")));
  EXPECT_FALSE(flac->isExtension(String(L"flac")));
  EXPECT_FALSE(flac->isExtension(String(L"")));
  EXPECT_FALSE(flac->isFolder());
  EXPECT_FALSE(flac->isEmpty());
  EXPECT_FALSE(flac->isRoot());

  P<CURI> noExtension = parse(L"a/b");
  // The two differ on an absent component: an empty string matches a missing extension but not a
  // missing scheme.
  EXPECT_FALSE(noExtension->isScheme(String(L"")));
  EXPECT_TRUE(noExtension->isExtension(String(L"")));
  EXPECT_FALSE(noExtension->isExtension(String(L".b")));

  P<CURI> root = parse(L"file:///");
  EXPECT_TRUE(root->isRoot());
  // The parent path of the root is the root itself, so both predicates hold for it.
  EXPECT_TRUE(root->isParentRoot());
  EXPECT_TRUE(root->isFolder());
  EXPECT_TRUE(parse(L"file:///a/b/")->isFolder());
  EXPECT_TRUE(parse(L"file:///a")->isParentRoot());
  EXPECT_FALSE(parse(L"file:///a/b")->isParentRoot());

  // Empty: nothing but an absent or empty path; an empty authority counts (its host).
  EXPECT_TRUE(parse(L"")->isEmpty());
  EXPECT_TRUE(CURI().isEmpty());
  EXPECT_FALSE(parse(L"file://")->isEmpty());
  // A lone ? or # makes an empty query or fragment, which is present and therefore enough to make
  // the URI non-empty.
  EXPECT_FALSE(parse(L"?")->isEmpty());
  EXPECT_FALSE(parse(L"#")->isEmpty());
  EXPECT_FALSE(parse(L"a")->isEmpty());
}

TEST(CURITest, DefaultURIHasEverythingAbsent) {
  CURI uri;
  EXPECT_FALSE(uri.hasScheme());
  // Null here, whereas a URI built from seven absent parts has an empty scheme-specific part.
  EXPECT_TRUE(uri.getRawSchemeSpecificPart()->isNull());
  EXPECT_FALSE(uri.hasAuthority());
  EXPECT_FALSE(uri.hasPath());
  EXPECT_EQ(uri.getPort(), -1);
  EXPECT_TRUE(uri.isRelative());
  EXPECT_TRUE(uri.isHierarchical());
  // The text is empty rather than null, so callers get a usable string even from a default URI.
  EXPECT_EQ(textOf(uri), "''");
  EXPECT_EQ(uri.getReferenceCount(), 1);
}

// The port must be plain digits within the range of int. It is read before decoding, so 8%30 is
// refused although it would decode to 80, and so are a sign and a leading space. 2147483648 is one
// past INT_MAX, and 4294967297 would wrap to 1, which looks like a good port.
TEST(CURITest, APortThatIsNoNumberFailsTheParse) {
  // A value past INT_MAX would wrap: 4294967295 to -1, which means no port, 4294967376 to 80.
  for (const wchar_t* text : {L"x://h:80a/p", L"x://h:-1/", L"x://h: 80", L"x://h:8%30",
                              L"x://h:4294967295/p", L"x://h:4294967376", L"x://h:2147483648/",
                              L"x://h:4294967297/", L"x://h:99999999999999999999999/"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    try {
      // Braces are needed: with parentheses the line would declare a function named uri that takes
      // a String.
      CURI uri{String(text)};
      // Reached only if nothing was thrown; the message then shows which number the text was
      // turned into.
      ADD_FAILURE() << "parsed, port " << uri.getPort();
    } catch (const CParseError& e) {
      EXPECT_EQ(shown(e.getDescription()), "'Error parsing integer.'");
    }
  }
  EXPECT_EQ(parse(L"x://h:2147483647/p")->getPort(), 2147483647);
  // The limit is on the value and not on the number of digits, so leading zeros are harmless.
  EXPECT_EQ(parse(L"x://h:0000000000000080/p")->getPort(), 80);
}

// Any text parses: hostile texts give components, never a crash or a foreign error.
TEST(CURITest, HostileTextsParse) {
  std::wstring longText = L"file:///c:/";
  // Each round adds nine characters, giving 18011 in all. Once %2F is decoded to a slash, the ..
  // becomes a segment of its own and cancels the one before it, so dot removal has thousands of
  // segments to work through.
  for (int i = 0; i < 2000; ++i) longText += L"%E9/..%2F";
  // Held as std::wstring so that the text with an embedded NUL keeps its full 11 characters. The
  // last short entries are a cut-off four-byte UTF-8 sequence, the escaped form of a surrogate,
  // and an unpaired surrogate unit itself.
  const std::vector<std::wstring> texts = {
      L"%",
      L"%%%",
      L":",
      L"::",
      L"//",
      L"///",
      L"?",
      L"#",
      L"@",
      L"x://@",
      L"x://:",
      L"x://[",
      L"x://]:",
      L"x://h]:5",
      L"%00",
      std::wstring(L"file:///a\0b", 11),
      L"x:/%F0%9D%84",
      L"x:/%ED%A0%80",
      L"x:/\xD800",
      longText,
  };
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    // The explicit length carries the text past an embedded NUL.
    CURI uri(String::copyOf(text.data(), static_cast<int>(text.size())));
    String out;
    uri.toString(out);
    EXPECT_FALSE(out->isNull());
    EXPECT_FALSE(uri.toASCIIString()->isNull());
  }
  CURI colon(String(L":"));
  // The colon alone makes a scheme that is present but empty, and as no slash follows it the URI
  // is opaque.
  EXPECT_EQ(shown(colon.getScheme()), "''");
  EXPECT_FALSE(colon.isHierarchical());
  // A closing bracket with no opening one is simply part of the host, and the colon after it still
  // starts the port.
  EXPECT_EQ(shown(CURI(String(L"x://h]:5")).getHost()), "'h]'");
  EXPECT_EQ(CURI(String(L"x://h]:5")).getPort(), 5);
}

// The first seven fields are unescaped input parts, with null for absent. The last three are
// expected results, already in the quoted form that shown returns.
struct PartsCase {
  const wchar_t* scheme;
  const wchar_t* path;
  const wchar_t* host;
  const wchar_t* port;
  const wchar_t* userInfo;
  const wchar_t* query;
  const wchar_t* fragment;
  const char* text;
  const char* rawPath;
  const char* rawSchemeSpecificPart;
};

// Turns a null pointer into a null String, which the constructor treats as an absent part, unlike
// L"".
String part(const wchar_t* text) {
  return text ? String(text) : String(String::Null());
}

TEST(CURITest, BuildingFromPartsEscapesThem) {
  // Parts are taken as plain text, so the % of 100% becomes %25. Escaping depends on the place: @
  // is escaped in the user info but the colon is not, and in the query &, = and ? stay while #
  // becomes %23. A path without a leading slash gets one when there is a host. Unlike parsing,
  // building removes dot segments from the raw path too.
  const std::vector<PartsCase> cases = {
      {L"file", L"/a b/n#1.txt", L"", kAbsent, kAbsent, kAbsent, kAbsent,
       "'file:///a%20b/n%231.txt'", "'/a%20b/n%231.txt'", "'///a%20b/n%231.txt'"},
      {L"x", L"x/y", L"h", kAbsent, kAbsent, kAbsent, kAbsent, "'x://h/x/y'", "'/x/y'",
       "'//h/x/y'"},
      {L"x", L"/p", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, "'x:/p'", "'/p'", "'/p'"},
      {L"x", L"/p", L"h", L"8080", L"u@v:w", L"a b&c=d?", L"f#g",
       "'x://u%40v:w@h:8080/p?a%20b&c=d?#f%23g'", "'/p'", "'//u%40v:w@h:8080/p?a%20b&c=d?#f%23g'"},
      {L"file", L"/c:/a/../100%/./b", L"", kAbsent, kAbsent, kAbsent, kAbsent,
       "'file:///c:/100%25/b'", "'/c:/100%25/b'", "'///c:/100%25/b'"},
      {kAbsent, L"a b", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, "'a%20b'", "'a%20b'",
       "'a%20b'"},
      {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, "''", "absent", "''"},
      {L"x", kAbsent, L"h", L"", kAbsent, kAbsent, kAbsent, "'x://h:'", "absent", "'//h:'"},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The order is not that of the text: the path comes before the host and the user info after
    // the port. The parameters are all passed as String, so a swap compiles without complaint.
    CURI uri(part(c.scheme), part(c.path), part(c.host), part(c.port), part(c.userInfo),
             part(c.query), part(c.fragment));
    EXPECT_EQ(textOf(uri), c.text);
    EXPECT_EQ(shown(uri.getRawPath()), c.rawPath);
    EXPECT_EQ(shown(uri.getRawSchemeSpecificPart()), c.rawSchemeSpecificPart);
    EXPECT_EQ(uri.isRelative(), c.scheme == nullptr);
    EXPECT_TRUE(uri.isHierarchical());
    // The decoded components are the parts again (the path without its dot segments).
    EXPECT_EQ(shown(uri.getUserInfo()), shown(c.userInfo));
    EXPECT_EQ(shown(uri.getQuery()), shown(c.query));
    EXPECT_EQ(shown(uri.getFragment()), shown(c.fragment));
  }
  // The # in the path was escaped on the way in, so it stays in the file name and doesn't start a
  // fragment.
  CURI decoded(String(L"file"), String(L"/a b/n#1.txt"), String(L""), String(String::Null()),
               String(String::Null()), String(String::Null()), String(String::Null()));
  EXPECT_EQ(shown(decoded.getPath()), "'/a b/n#1.txt'");
  EXPECT_EQ(shown(decoded.getFileName()), "'n#1.txt'");
  EXPECT_EQ(shown(decoded.getRawAuthority()), "''");
  EXPECT_EQ(decoded.getPort(), -1);

  const String none{String::Null()};
  // The port part obeys the same rules as a parsed port, including the refusal of values that
  // would wrap.
  for (const wchar_t* port : {L"80a", L"4294967295", L"4294967376"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(port)));
    EXPECT_THROW(CURI(String(L"x"), String(L"/p"), String(L"h"), String(port), none, none, none),
                 CParseError);
  }
  EXPECT_EQ(CURI(String(L"x"), none, String(L"h"), String(L""), none, none, none).getPort(), 0);
}

// The parent field is the quoted text of the URI that getParent returns, scheme and authority
// included.
struct DriveCase {
  const wchar_t* text;
  const wchar_t* path;
  const char* parent;
};

// Windows keeps ".." at the root of a drive or a share (c:\..\x is c:\x), and so does the
// decoded path of a "file" URI, whose raw path stays as written.
TEST(CURITest, DotDotStaysBelowTheDriveOrShareOfAFileURI) {
  // Escaped dots count as dots here, since the decoded path is what gets reduced. The share may
  // follow the authority, as in //server/share, or sit in the path after an empty authority, as in
  // ////server/share. With neither drive nor share, a .. that has nothing left to remove is kept:
  // /a/../../x becomes /../x.
  const std::vector<DriveCase> cases = {
      {L"file:///c:/../x", L"/c:/x", "'file:///c:/'"},
      {L"file:///D:/%2e%2e/x.txt", L"/D:/x.txt", "'file:///D:/'"},
      {L"file:///c:/a/../../x", L"/c:/x", "'file:///c:/'"},
      {L"file:///c:/..", L"/c:/", "'file:///c:/'"},
      {L"file:/c:/../x", L"/c:/x", "'file:/c:/'"},
      {L"FILE://server/share/../x", L"/share/x", "'FILE://server/share/'"},
      {L"file://server/share/a/../../../x", L"/share/x", "'file://server/share/'"},
      {L"file:////server/share/../x", L"//server/share/x", "'file:////server/share/'"},
      // Other schemes, and file paths without a drive or share, climb as the URI says.
      {L"x:///c:/../x", L"/x", "'x:///'"},
      {L"file:///a/../../x", L"/../x", "'file:///../'"},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    P<CURI> uri = parse(c.text);
    EXPECT_EQ(shown(uri->getPath()), shown(c.path));
    P<IURI> parent = uri->getParent();
    // A null parent turns into "none", which no row expects, so it shows up as a failed comparison
    // rather than a null dereference.
    EXPECT_EQ(parent ? textOf(*parent) : "none", c.parent);
  }
  EXPECT_EQ(shown(parse(L"file:///D:/%2e%2e/x.txt")->getRawPath()), "'/D:/%2e%2e/x.txt'");
  // Built from parts: the raw path loses its dot segments, the drive and the share stay.
  const String none{String::Null()};
  EXPECT_EQ(
      textOf(CURI(String(L"file"), String(L"/c:/a/../../x"), String(L""), none, none, none, none)),
      "'file:///c:/x'");
  // The path gets its leading slash because there is a host, and share then counts as the share
  // that .. can't leave.
  EXPECT_EQ(textOf(CURI(String(L"file"), String(L"share/../x"), String(L"server"), none, none, none,
                        none)),
            "'file://server/share/x'");
  EXPECT_EQ(textOf(CURI(String(L"x"), String(L"/c:/../x"), String(L""), none, none, none, none)),
            "'x:///x'");
}

TEST(CURITest, MakeURIBuildsARelativeURIFromAPath) {
  // The text is taken as a plain path: # and % are escaped rather than read as a delimiter and an
  // escape.
  P<IURI> entry = makeURI(String::Null(), String(L"a b/./c#1%.txt"));
  EXPECT_EQ(textOf(*entry), "'a%20b/c%231%25.txt'");
  EXPECT_EQ(shown(entry->getPath()), "'a b/c#1%.txt'");
  EXPECT_TRUE(entry->isRelative());
  EXPECT_FALSE(entry->hasScheme());
  EXPECT_FALSE(entry->hasAuthority());
  EXPECT_FALSE(entry->hasQuery());
  EXPECT_FALSE(entry->hasFragment());
  // Casting to a reference throws std::bad_cast if the object is not a CURI. The count of one
  // means the returned pointer holds the only reference.
  EXPECT_EQ(dynamic_cast<CURI&>(*entry).getReferenceCount(), 1);
  // resolve changes the entry itself: the relative path is put after the base's folder, and scheme
  // and authority come from the base.
  entry->resolve(*parse(L"file:///c:/music/"));
  EXPECT_EQ(textOf(*entry), "'file:///c:/music/a%20b/c%231%25.txt'");
  EXPECT_EQ(textOf(*makeURI(String::Null(), String(L"sub/"))), "'sub/'");
  // A null path stays absent instead of turning into an empty one.
  EXPECT_FALSE(makeURI(String::Null(), String(String::Null()))->hasPath());
}

TEST(CURITest, TextForms) {
  P<CURI> uri = parse(L"file:///c:/a%20b/\u00E9.txt");
  EXPECT_EQ(textOf(*uri), "'file:///c:/a%20b/\xC3\xA9.txt'");
  EXPECT_EQ(shown(uri->toASCIIString()), "'file:///c:/a%20b/%C3%A9.txt'");
  String utf8 = uri->toUTF8String();
  // The encoding has to be checked separately, because shown converts to UTF-8 anyway and would
  // hide a string in another encoding.
  EXPECT_TRUE(utf8->hasEncoding(kUTF8EncodingId));
  EXPECT_EQ(shown(utf8), "'file:///c:/a%20b/\xC3\xA9.txt'");
  // The escaped form of a non-ASCII character becomes the character in the text.
  EXPECT_EQ(textOf(*parse(L"file:///c:/a%20b/%C3%A9.txt")), textOf(*uri));

  for (const wchar_t* text :
       {L"urn:item:42?x#y", L"x://u@h:1/p?q#f", L"//h", L"?q", L"#f", L"a/./b", L"file://"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    EXPECT_EQ(textOf(*parse(text)), shown(text));
  }
}

// A string drops an unpaired surrogate unit wherever it is appended, so the raw forms and
// the text hold it as the escapes of its three-byte form; the decoded forms hold the unit.
TEST(CURITest, UnpairedSurrogatesStayInEveryForm) {
  const std::wstring unit(1, L'\xD800');
  const String none{String::Null()};
  // The same URI is made in three ways: from parts holding the unit, from text holding its
  // escapes, and from text holding the unit. They must be indistinguishable afterwards. The
  // escapes are the bits of 0xD800 in three-byte form: ED, A0, 80.
  CURI built(String(L"file"), stringOf(L"/C:/dir/" + unit + L"x.txt"), String(L""), none, none,
             stringOf(L"q" + unit), stringOf(unit));
  CURI parsed(String(L"file:///C:/dir/%ED%A0%80x.txt?q%ED%A0%80#%ED%A0%80"));
  CURI withUnits(stringOf(L"file:///C:/dir/" + unit + L"x.txt?q" + unit + L"#" + unit));
  for (const CURI* uri : {&built, &parsed, &withUnits}) {
    String text;
    EXPECT_EQ(wide(uri->toString(text)), L"file:///C:/dir/%ED%A0%80x.txt?q%ED%A0%80#%ED%A0%80");
    EXPECT_EQ(wide(uri->toASCIIString()), L"file:///C:/dir/%ED%A0%80x.txt?q%ED%A0%80#%ED%A0%80");
    EXPECT_EQ(shown(uri->toUTF8String()), "'file:///C:/dir/%ED%A0%80x.txt?q%ED%A0%80#%ED%A0%80'");
    EXPECT_EQ(wide(uri->getRawPath()), L"/C:/dir/%ED%A0%80x.txt");
    // Compared as wide text, since an unpaired unit has no valid UTF-8 form to compare.
    EXPECT_EQ(wide(uri->getPath()), L"/C:/dir/" + unit + L"x.txt");
    EXPECT_EQ(wide(uri->getFileName()), unit + L"x.txt");
    EXPECT_EQ(wide(uri->getQuery()), L"q" + unit);
    EXPECT_EQ(wide(uri->getFragment()), unit);
  }
  EXPECT_TRUE(built.contains(parsed));
  EXPECT_TRUE(parsed.contains(*parse(L"file:///C:/dir/")));
  // This would come out true if the unit were dropped, because the two file names would then be
  // equal.
  EXPECT_FALSE(parsed.contains(*parse(L"file:///C:/dir/x.txt")));
}

TEST(CURITest, EscapeCodePointWritesUTF8Escapes) {
  // ASCII is escaped as well; deciding which characters need it is left to the caller.
  EXPECT_EQ(shown(CURI::escapeCodePoint(0x41)), "'%41'");
  EXPECT_EQ(shown(CURI::escapeCodePoint(0xE9)), "'%C3%A9'");
  EXPECT_EQ(shown(CURI::escapeCodePoint(0x4E00)), "'%E4%B8%80'");
  EXPECT_EQ(shown(CURI::escapeCodePoint(0x1D11E)), "'%F0%9D%84%9E'");
  // 0x10FFFF is the last code point, and a value beyond it gives an empty string, not a null one.
  EXPECT_EQ(shown(CURI::escapeCodePoint(0x110000)), "''");
}

// Raw and decoded forms are both compared, because a copy could get one right and the other wrong.
// The checks go through IURI, so either side may be any implementation.
void expectSameComponents(const IURI& a, const IURI& b) {
  EXPECT_EQ(shown(a.getScheme()), shown(b.getScheme()));
  EXPECT_EQ(shown(a.getRawSchemeSpecificPart()), shown(b.getRawSchemeSpecificPart()));
  EXPECT_EQ(shown(a.getRawAuthority()), shown(b.getRawAuthority()));
  EXPECT_EQ(shown(a.getUserInfo()), shown(b.getUserInfo()));
  EXPECT_EQ(shown(a.getHost()), shown(b.getHost()));
  EXPECT_EQ(a.getPort(), b.getPort());
  EXPECT_EQ(shown(a.getRawPath()), shown(b.getRawPath()));
  EXPECT_EQ(shown(a.getPath()), shown(b.getPath()));
  EXPECT_EQ(shown(a.getRawParentPath()), shown(b.getRawParentPath()));
  EXPECT_EQ(shown(a.getExtension()), shown(b.getExtension()));
  EXPECT_EQ(shown(a.getRawQuery()), shown(b.getRawQuery()));
  EXPECT_EQ(shown(a.getFragment()), shown(b.getFragment()));
  EXPECT_EQ(a.isRelative(), b.isRelative());
  EXPECT_EQ(a.isHierarchical(), b.isHierarchical());
}

TEST(CURITest, CopiesAreIndependentAndComplete) {
  // The dot segment makes the raw path /a/./b%20c.txt and the decoded one /a/b c.txt, so a copy
  // that mixes the two up is noticed.
  P<CURI> original = parse(L"x://u%20v@h:81/a/./b%20c.txt?q=%41#f");
  P<IURI> copy = original->clone();
  EXPECT_EQ(dynamic_cast<CURI&>(*copy).getReferenceCount(), 1);
  // The cast gives both pointers the same type, so the comparison is between addresses of the
  // interface part.
  EXPECT_NE(copy.get(), static_cast<IURI*>(original.get()));
  expectSameComponents(*copy, *original);
  // The decoded path keeps the form it has (dot-free) rather than being derived again.
  EXPECT_EQ(shown(copy->getPath()), "'/a/b c.txt'");

  P<CURI> made = createURI(*original);
  EXPECT_EQ(made->getReferenceCount(), 1);
  expectSameComponents(*made, *original);

  // Starts as an opaque URI without an authority, so a value left over from before the assignment
  // would show.
  CURI assigned(String(L"urn:other"));
  assigned = *original;
  expectSameComponents(assigned, *original);
  CURI fromInterface;
  // The cast hides the concrete class, so the assignment has only an IURI to work from. The target
  // starts out hierarchical and must become opaque.
  fromInterface = static_cast<const IURI&>(*parse(L"urn:item"));
  EXPECT_FALSE(fromInterface.isHierarchical());
  EXPECT_EQ(textOf(fromInterface), "'urn:item'");

  // Changing the original does not reach the copies.
  original->makeRelativeTo(*parse(L"x://h/a/"));
  EXPECT_EQ(textOf(*copy), "'x://u%20v@h:81/a/./b%20c.txt?q=%41#f'");
}

}  // namespace
}  // namespace ovra
