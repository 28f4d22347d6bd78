#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/collections/IEnum.h"
#include "core/errors/CParseError.h"
#include "core/object/Cast.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/WindowsPaths.h"
#include "text/String.h"

namespace ovra {
namespace {

std::string shown(const String& text) {
  if (text->isNull()) return "absent";
  String converted = toUTF8String(text);
  return "'" +
         std::string(static_cast<const char*>(converted->data()),
                     static_cast<size_t>(converted->byteLength())) +
         "'";
}

std::string textOf(const IURI& uri) {
  String text;
  return shown(uri.toString(text));
}

P<CURI> parse(const wchar_t* text) {
  return P<CURI>::adopt(new CURI(String(text)));
}

std::string resolved(const wchar_t* base, const wchar_t* reference) {
  P<CURI> uri = parse(reference);
  uri->resolve(*parse(base));
  return textOf(*uri);
}

struct ResolveCase {
  const wchar_t* reference;
  const char* result;
};

// RFC 2396, Appendix C, against its base. Where the RFC answers "the current document"
// (the empty reference and "#s") the table gives that document's text.
TEST(CURIResolveTest, TheExamplesOfRFC2396) {
  const wchar_t* const base = L"http://a/b/c/d;p?q";
  const std::vector<ResolveCase> normal = {
      {L"g:h", "'g:h'"},
      {L"g", "'http://a/b/c/g'"},
      {L"./g", "'http://a/b/c/g'"},
      {L"g/", "'http://a/b/c/g/'"},
      {L"/g", "'http://a/g'"},
      {L"//g", "'http://g'"},
      {L"?y", "'http://a/b/c/?y'"},
      {L"g?y", "'http://a/b/c/g?y'"},
      {L"#s", "'http://a/b/c/d;p?q#s'"},
      {L"g#s", "'http://a/b/c/g#s'"},
      {L"g?y#s", "'http://a/b/c/g?y#s'"},
      {L";x", "'http://a/b/c/;x'"},
      {L"g;x", "'http://a/b/c/g;x'"},
      {L"g;x?y#s", "'http://a/b/c/g;x?y#s'"},
      {L".", "'http://a/b/c/'"},
      {L"./", "'http://a/b/c/'"},
      {L"..", "'http://a/b/'"},
      {L"../", "'http://a/b/'"},
      {L"../g", "'http://a/b/g'"},
      {L"../..", "'http://a/'"},
      {L"../../", "'http://a/'"},
      {L"../../g", "'http://a/g'"},
      {L"", "'http://a/b/c/d;p?q'"},
  };
  const std::vector<ResolveCase> abnormal = {
      {L"../../../g", "'http://a/../g'"},
      {L"../../../../g", "'http://a/../../g'"},
      {L"/./g", "'http://a/./g'"},
      {L"/../g", "'http://a/../g'"},
      {L"g.", "'http://a/b/c/g.'"},
      {L".g", "'http://a/b/c/.g'"},
      {L"g..", "'http://a/b/c/g..'"},
      {L"..g", "'http://a/b/c/..g'"},
      {L"./../g", "'http://a/b/g'"},
      {L"./g/.", "'http://a/b/c/g/'"},
      {L"g/./h", "'http://a/b/c/g/h'"},
      {L"g/../h", "'http://a/b/c/h'"},
      {L"g;x=1/./y", "'http://a/b/c/g;x=1/y'"},
      {L"g;x=1/../y", "'http://a/b/c/y'"},
      {L"g?y/./x", "'http://a/b/c/g?y/./x'"},
      {L"g?y/../x", "'http://a/b/c/g?y/../x'"},
      {L"g#s/./x", "'http://a/b/c/g#s/./x'"},
      {L"g#s/../x", "'http://a/b/c/g#s/../x'"},
      {L"http:g", "'http:g'"},
  };
  for (const auto* table : {&normal, &abnormal}) {
    for (const ResolveCase& c : *table) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(c.reference)));
      EXPECT_EQ(resolved(base, c.reference), c.result);
      CURI made(*parse(base), *parse(c.reference));
      EXPECT_EQ(textOf(made), c.result);
      EXPECT_FALSE(made.isRelative());
    }
  }
}

TEST(CURIResolveTest, TheResultIsConsistentInEveryComponent) {
  P<CURI> query = parse(L"?y");
  query->resolve(*parse(L"x://a/b/c/d;p?q"));
  EXPECT_EQ(shown(query->getRawSchemeSpecificPart()), "'//a/b/c/?y'");
  EXPECT_EQ(shown(query->getHost()), "'a'");
  EXPECT_TRUE(query->isFolder());
  EXPECT_EQ(shown(query->getName()), "'c'");

  P<CURI> named = parse(L"g#s");
  named->resolve(*parse(L"x://a/b/c/d;p?q"));
  EXPECT_EQ(shown(named->getRawSchemeSpecificPart()), "'//a/b/c/g#s'");
  EXPECT_EQ(shown(named->getFileName()), "'g'");
  EXPECT_FALSE(named->hasQuery());

  // A fragment alone gives the base with that fragment, in the scheme-specific part too.
  P<CURI> fragment = parse(L"#s");
  fragment->resolve(*parse(L"x://a/b/c/d;p?q"));
  EXPECT_EQ(shown(fragment->getRawSchemeSpecificPart()), "'//a/b/c/d;p?q#s'");
  EXPECT_EQ(shown(fragment->getSchemeSpecificPart()), "'//a/b/c/d;p?q#s'");
  P<CURI> none = parse(L"");
  none->resolve(*parse(L"x://a/b?q#f"));
  EXPECT_EQ(textOf(*none), "'x://a/b?q'");
  EXPECT_EQ(shown(none->getRawSchemeSpecificPart()), "'//a/b?q'");

  // The user info taken over with the base's authority is there raw and decoded.
  P<CURI> taken = parse(L"r%20s");
  taken->resolve(*parse(L"x://u%20v@h:81/p/q"));
  EXPECT_EQ(textOf(*taken), "'x://u%20v@h:81/p/r%20s'");
  EXPECT_EQ(shown(taken->getUserInfo()), "'u v'");
  EXPECT_EQ(shown(taken->getHost()), "'h'");
  EXPECT_EQ(taken->getPort(), 81);
  EXPECT_EQ(shown(taken->getPath()), "'/p/r s'");
}

TEST(CURIResolveTest, AbsoluteReferencesAndAbsolutePathsStay) {
  P<CURI> absolute = parse(L"y://b/c/../d");
  absolute->resolve(*parse(L"x://a/b/"));
  EXPECT_EQ(textOf(*absolute), "'y://b/c/../d'");

  // An absolute path keeps its dot segments; its decoded path shows them again.
  P<CURI> rooted = parse(L"/a/../b");
  EXPECT_EQ(shown(rooted->getPath()), "'/b'");
  rooted->resolve(*parse(L"x://h/p/q"));
  EXPECT_EQ(textOf(*rooted), "'x://h/a/../b'");
  EXPECT_EQ(shown(rooted->getPath()), "'/a/../b'");

  // A reference with an authority keeps its own path and query.
  EXPECT_EQ(resolved(L"x://h/p?q", L"//g/./a?z"), "'x://g/./a?z'");
}

// Windows keeps ".." at the root of a drive or a share, and so does a merged "file" path.
TEST(CURIResolveTest, DotDotStaysBelowTheDriveOrShareOfAFileBase) {
  EXPECT_EQ(resolved(L"file:///c:/a/", L"../../x"), "'file:///c:/x'");
  EXPECT_EQ(resolved(L"file:///c:/a/b", L"../../../x/"), "'file:///c:/x/'");
  EXPECT_EQ(resolved(L"file://server/share/a/", L"../../x"), "'file://server/share/x'");
  EXPECT_EQ(resolved(L"file://server/share/a/", L"//other/share/../x"),
            "'file://other/share/../x'");
  EXPECT_EQ(resolved(L"x:///c:/a/", L"../../x"), "'x:///x'");
  P<CURI> uri = parse(L"../../x");
  uri->resolve(*parse(L"file://server/share/a/"));
  EXPECT_EQ(shown(uri->getPath()), "'/share/x'");
  EXPECT_EQ(shown(uri->getHost()), "'server'");
}

// A base with an authority and no path names the root: the reference's path must not
// run into the host name (RFC 2396 glued "g" to x://a as x://ag).
TEST(CURIResolveTest, ABaseWithoutPathResolvesUnderTheRoot) {
  EXPECT_EQ(resolved(L"x://a", L"g"), "'x://a/g'");
  EXPECT_EQ(resolved(L"x://a?q", L"g/h"), "'x://a/g/h'");
  EXPECT_EQ(resolved(L"x://a", L"?y"), "'x://a/?y'");
  P<CURI> uri = parse(L"g");
  uri->resolve(*parse(L"x://a"));
  EXPECT_EQ(shown(uri->getHost()), "'a'");
  EXPECT_EQ(shown(uri->getPath()), "'/g'");
  // Without an authority there is no host to run into.
  EXPECT_EQ(resolved(L"x:", L"g"), "'x:g'");
}

// A base whose authority holds a port that is no number, which no parsed URI has.
class CBadPortURI : public CURI {
public:
  CBadPortURI() : CURI(String(L"x://h/p/")) {}
  String getRawAuthority() const override { return String(L"h:8x"); }
};

TEST(CURIResolveTest, ABadPortInTheBaseFailsAndLeavesTheReference) {
  CBadPortURI base;
  P<CURI> reference = parse(L"g?y");
  EXPECT_THROW(reference->resolve(base), CParseError);
  EXPECT_EQ(textOf(*reference), "'g?y'");
  EXPECT_TRUE(reference->isRelative());
}

TEST(CURIResolveTest, ParentAndFolder) {
  P<IURI> parent = parse(L"x://h:80/a/b.txt?q#f")->getParent();
  ASSERT_TRUE(parent);
  EXPECT_EQ(textOf(*parent), "'x://h:80/a/?q#f'");
  EXPECT_EQ(dynamic_cast<CURI&>(*parent).getReferenceCount(), 1);
  EXPECT_EQ(textOf(*parse(L"x://h/a/b/")->getParent()), "'x://h/a/'");
  EXPECT_EQ(textOf(*parse(L"file:///")->getParent()), "'file:///'");
  EXPECT_EQ(textOf(*parse(L"a/b.txt")->getParent()), "'a/'");
  EXPECT_FALSE(parse(L"x://h")->getParent());
  EXPECT_FALSE(parse(L"b.txt")->getParent());
  // The parent is built from decoded parts, so it takes the escaped form anew.
  EXPECT_EQ(textOf(*parse(L"x://h/a%2Fb/./c/d")->getParent()), "'x://h/a/b/c/'");
  EXPECT_EQ(textOf(*parse(L"x://u%20v@h/a%25/b")->getParent()), "'x://u%20v@h/a%25/'");

  P<CURI> folder = parse(L"x://h/a/b/");
  P<IURI> same = folder->getFolder();
  ASSERT_TRUE(same);
  EXPECT_NE(same.get(), static_cast<IURI*>(folder.get()));
  EXPECT_EQ(textOf(*same), "'x://h/a/b/'");
  EXPECT_EQ(textOf(*parse(L"x://h/a/b.txt")->getFolder()), "'x://h/a/'");
  EXPECT_FALSE(parse(L"urn:item")->getFolder());
  EXPECT_FALSE(parse(L"x://h")->getFolder());
}

struct ContainsCase {
  const wchar_t* uri;
  const wchar_t* other;
  bool contained;
};

TEST(CURIResolveTest, Contains) {
  const std::vector<ContainsCase> cases = {
      {L"file:///a/b/c.txt", L"file:///a/b/", true},
      {L"file:///a/b/c.txt", L"file:///a/", true},
      {L"file:///a/b/c.txt", L"file:///a/b/c.txt", true},
      {L"file:///a/b/", L"file:///a/", true},
      {L"file:///a/b/", L"file:///a/b/c.txt", false},
      {L"file:///a/bc", L"file:///a/b/", false},
      {L"file:///a/bc", L"file:///a/b", false},
      {L"FILE:///a/b.txt", L"file:///a/b.txt", false},
      {L"x:///a/b.txt", L"file:///a/", false},
      {L"a/b.txt", L"a/", false},
      {L"file:///a/b.txt", L"a/", false},
      // Authorities are not compared.
      {L"file://h/a/b.txt", L"file://g/a/", true},
      {L"file:///a/b/./c.txt", L"file:///a/b/", true},
      // Raw paths that begin with the folder but lead out of it once Windows walks them.
      {L"file:///a/b/../../etc/x", L"file:///a/b/", false},
      {L"file:///a/b/..%5C..%5Cx", L"file:///a/b/", false},
      {L"file:///a/b/%2E%2E/x", L"file:///a/b/", false},
      {L"file:///a/b/c/..%5Cd", L"file:///a/b/", true},
      // Windows reads a run of separators as one: the ".." then climbs out of the folder.
      {L"file:///C:/probe/target//..%5Cx.txt", L"file:///C:/probe/target/", false},
      {L"file:///C:/probe/target/%5C..%5Cx.txt", L"file:///C:/probe/target/", false},
      // Here the parser's ".." took the empty segment: the decoded path is target//x.txt.
      {L"file:///C:/probe/target/%2F%2F..%2Fx.txt", L"file:///C:/probe/target/", true},
      {L"file:///C:/probe/target/a//..%5C..%5Cx.txt", L"file:///C:/probe/target/", false},
      {L"file:///C:/probe/target/a//..%5Cx.txt", L"file:///C:/probe/target/", true},
      {L"file:///C:/probe/target//x.txt", L"file:///C:/probe/target/", true},
      {L"file:///C:/probe//target/x.txt", L"file:///C:/probe//target/", true},
      // ".." stays at the root of a drive or a share.
      {L"file:///c:/..%5C..%5Cx", L"file:///c:/", true},
      {L"file://server/share/..%5Cx", L"file://server/share/", true},
      {L"file://server/share/x/..%5C..%5Cy", L"file://server/share/x/", false},
  };
  for (const ContainsCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.uri) + L" in " + c.other));
    EXPECT_EQ(parse(c.uri)->contains(*parse(c.other)), c.contained);
  }
  // After resolution the decoded path keeps the dot segments of an absolute reference.
  P<CURI> climbing = parse(L"/a/b/../../etc/x");
  climbing->resolve(*parse(L"file:///"));
  EXPECT_FALSE(climbing->contains(*parse(L"file:///a/b/")));
}

struct WindowsCase {
  const wchar_t* uri;
  bool contained;
};

// Containment answers as Windows resolves the paths: a table of references whose raw
// paths begin with the folder, and a sweep of random ones, parsed and resolved, that
// must never be contained where Windows takes them outside.
TEST(CURIResolveTest, ContainmentAgreesWithWhereWindowsResolves) {
  const std::wstring folderText = L"file:///C:/probe/target/";
  const std::wstring folderPath = L"C:\\probe\\target";
  P<CURI> folder = parse(folderText.c_str());
  const std::vector<WindowsCase> cases = {
      {L"file:///C:/probe/target//..%5Cx.txt", false},
      {L"file:///C:/probe/target/%5C..%5Cx.txt", false},
      {L"file:///C:/probe/target/a//..%5C..%5Cx.txt", false},
      {L"file:///C:/probe/target/a/.%5C..%5C..%5Cx", false},
      {L"file:///C:/probe/target/%2E%2E%5Cx", false},
      {L"file:///C:/probe/target/..%5C", false},
      {L"file:///C:/probe/target/a//..%5Cx.txt", true},
      {L"file:///C:/probe/target//x.txt", true},
      {L"file:///C:/probe/target/a/..%5C..%5Ctarget%5Cx", true},
      {L"file:///C:/probe/target/a/b/..%5C..%5Cc", true},
  };
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.uri)));
    P<CURI> uri = parse(c.uri);
    const std::wstring native = testsupport::wide(uriToNativePath(*uri, false));
    ASSERT_EQ(testsupport::liesUnder(native, folderPath), c.contained) << "the table is wrong";
    EXPECT_EQ(uri->contains(*folder), c.contained);
  }
  EXPECT_TRUE(parse(L"file:///C:/..%5C..%5Cx")->contains(*parse(L"file:///C:/")));
  EXPECT_TRUE(testsupport::liesUnder(L"C:\\..\\..\\x", L"C:"));

  const std::vector<std::wstring> pieces = {L"a",     L"b.txt", L".",     L"..",  L"%2E", L"%2e%2E",
                                            L".%2E",  L"/",     L"//",    L"%2F", L"%5C", L"\\",
                                            L"..%5C", L"%5C..", L"%2F..", L"%20", L"...", L". "};
  std::mt19937 random(29);
  int contained = 0;
  for (int round = 0; round < 4000; ++round) {
    std::wstring tail;
    const int count = 1 + static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) tail += pieces[random() % pieces.size()];
    // Half the rounds parse the folder and the tail as one text; the others resolve the
    // tail against the folder, as the system's re-basing of URIs does.
    P<CURI> uri = round % 2 ? parse((folderText + tail).c_str()) : parse(tail.c_str());
    if (round % 2 == 0) uri->resolve(*folder);
    if (!uri->contains(*folder)) continue;
    ++contained;
    const std::wstring native = testsupport::wide(uriToNativePath(*uri, false));
    EXPECT_TRUE(testsupport::liesUnder(native, folderPath) || testsupport::namesNoPlace(native))
        << testing::PrintToString(tail) << (round % 2 ? " parsed" : " resolved") << " gives "
        << testing::PrintToString(native) << ", which Windows takes to "
        << testing::PrintToString(testsupport::windowsFullPath(native));
  }
  // The sweep reaches both answers.
  EXPECT_GT(contained, 400);
  EXPECT_LT(contained, 3600);
}

std::vector<std::string> namesOf(const IURI& uri) {
  std::vector<std::string> names;
  P<IEnum> e = uri.getQueryParameterNames();
  while (e->hasMore()) {
    P<IBase> element = e->next();
    IString* name = cast<IString>(element.get());
    names.push_back(name ? shown(String(name)) : std::string("null"));
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(CURIResolveTest, QueryParameters) {
  P<CURI> uri = parse(L"x:/p?a=1&B=2&b=3");
  EXPECT_EQ(shown(uri->getQueryParameter(String(L"b"))), "'2'");
  EXPECT_EQ(shown(uri->getQueryParameter(String(L"A"))), "'1'");
  EXPECT_EQ(shown(uri->getQueryParameter(String(L"c"))), "absent");
  EXPECT_EQ(namesOf(*uri), (Names{"'a'", "'B'", "'b'"}));

  // Decoded once with the query, and once more as a value.
  P<CURI> escaped = parse(L"x:/p?v=%2541&w=a%26b");
  EXPECT_EQ(shown(escaped->getQueryParameter(String(L"v"))), "'A'");
  EXPECT_EQ(shown(escaped->getQueryParameter(String(L"w"))), "'a'");

  P<CURI> odd = parse(L"x:/p?ab=1&a&a=&=5&c=x=y&");
  EXPECT_EQ(shown(odd->getQueryParameter(String(L"a"))), "''");
  EXPECT_EQ(shown(odd->getQueryParameter(String(L"c"))), "'x=y'");
  EXPECT_EQ(shown(odd->getQueryParameter(String(L""))), "'5'");
  EXPECT_EQ(namesOf(*odd), (Names{"'ab'", "'a'", "'a'", "''", "'c'"}));

  // Empty fields name nothing; they must not come out as null names.
  P<CURI> gaps = parse(L"x:/p?&a=1&&b=2&");
  EXPECT_EQ(namesOf(*gaps), (Names{"'a'", "'b'"}));
  EXPECT_EQ(shown(gaps->getQueryParameter(String(L"b"))), "'2'");

  EXPECT_EQ(namesOf(*parse(L"x:/p")), Names{});
  EXPECT_EQ(namesOf(*parse(L"x:/p?")), Names{});
  EXPECT_EQ(shown(parse(L"x:/p")->getQueryParameter(String(L"a"))), "absent");
}

struct RelativeCase {
  const wchar_t* uri;
  const wchar_t* base;
  const char* result;
};

TEST(CURIResolveTest, MakeRelativeTo) {
  const std::vector<RelativeCase> cases = {
      {L"file:///a/c/d.txt", L"file:///a/b/", "'../c/d.txt'"},
      {L"file:///a/c/d.txt", L"file:///a/b/x.txt", "'../../c/d.txt'"},
      {L"file:///a/b/", L"file:///a/b/", "''"},
      {L"file:///a/b/c/", L"file:///a/", "'b/c/'"},
      {L"file:///a/", L"file:///a/b/", "'../'"},
      {L"file:///x/y", L"file:///", "'x/y'"},
      {L"file://other/a/b", L"file://h/a/", "'b'"},
      {L"file:///a/b%20c?q#f", L"file:///a/", "'b%20c?q#f'"},
      // Nothing in common, another scheme, a relative URI: unchanged.
      {L"file:///x/y", L"file:///z/", "'file:///x/y'"},
      {L"file:///a/b", L"x:///a/", "'file:///a/b'"},
      {L"FILE:///a/b", L"file:///a/", "'FILE:///a/b'"},
      {L"a/b", L"file:///a/", "'a/b'"},
      // Empty segments keep the path's shape; a result that would read as rooted or as
      // having a scheme starts with "./".
      {L"file:///a//b/c.txt", L"file:///a/", "'.//b/c.txt'"},
      {L"file:///a/x//y", L"file:///a/b/", "'../x//y'"},
      {L"file:///a/x", L"file:///a//b/", "'../../x'"},
      {L"file:///c:/x", L"file:///", "'./c:/x'"},
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.uri) + L" to " + c.base));
    P<CURI> uri = parse(c.uri);
    P<CURI> base = parse(c.base);
    const std::string before = textOf(*uri);
    uri->makeRelativeTo(*base);
    EXPECT_EQ(textOf(*uri), c.result);
    // Resolving a result against a folder base names the URI again (up to its
    // authority, which relativising drops). A base that is no folder counts as one.
    if (textOf(*uri) != before && base->isFolder()) {
      uri->resolve(*base);
      EXPECT_EQ(shown(uri->getPath()), shown(parse(c.uri)->getPath()));
    }
  }

  P<CURI> uri = parse(L"file://h:80/a/c/d.txt");
  uri->makeRelativeTo(*parse(L"file:///a/b/"));
  EXPECT_TRUE(uri->isRelative());
  EXPECT_FALSE(uri->hasScheme());
  EXPECT_FALSE(uri->hasAuthority());
  EXPECT_FALSE(uri->hasHost());
  EXPECT_FALSE(uri->hasPort());
  EXPECT_EQ(uri->getPort(), -1);
  EXPECT_EQ(shown(uri->getFileName()), "'d.txt'");
  EXPECT_EQ(shown(uri->getParentPath()), "'../c/'");
  EXPECT_EQ(shown(uri->getRawSchemeSpecificPart()), "'../c/d.txt'");

  P<CURI> same = parse(L"file:///a/b/");
  same->makeRelativeTo(*parse(L"file:///a/b/"));
  EXPECT_TRUE(same->hasPath());
  EXPECT_EQ(shown(same->getPath()), "''");
}

}  // namespace
}  // namespace ovra
