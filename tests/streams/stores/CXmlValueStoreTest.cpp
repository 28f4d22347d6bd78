#include "streams/stores/CXmlValueStore.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CParseError.h"
#include "core/errors/CReadOnlyError.h"
#include "core/memory/CMemoryBlock.h"
#include "streams/uri/CURI.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/StoreNames.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "text/NumberText.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::namesOf;
using testsupport::stringOf;
using testsupport::wide;

const std::string kBOM = "\xEF\xBB\xBF";

String str(const wchar_t* text) {
  return String::copyOf(text);
}

// Texts that the file must carry through its escapes.
const std::vector<std::wstring>& awkwardTexts() {
  static const std::vector<std::wstring> texts = {
      L"",        L"line1\nline2\r\n",       L"\ttab",
      L"  two  ", L"quote \" and '",         L"<&>",
      L"&#x41;",  L"\u00fc\u4e2d\U0001F600", std::wstring(L"a\0b", 3)};
  return texts;
}

class CXmlValueStoreTest : public ::testing::Test {
protected:
  P<CXmlValueStore> open(int32_t mode = kValueStoreReadWrite) {
    return CXmlValueStore::create(*testsupport::uriOf(path), mode);
  }
  std::string file() const { return testsupport::readFile(path); }
  // The text of the parse error that opening the file raises; empty when it opens.
  std::wstring refusal() {
    try {
      open();
      return L"";
    } catch (const CParseError& e) {
      return wide(e.getDescription());
    }
  }
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\settings.xml";
};

TEST_F(CXmlValueStoreTest, AMissingFileReadsAsEmptyUntilTheFirstChangeWritesIt) {
  P<CXmlValueStore> store = open();
  bool found = true;
  EXPECT_EQ(store->getInt(str(L"n"), 7, &found), 7);
  EXPECT_FALSE(found);
  EXPECT_FALSE(store->hasValue(str(L"n")));
  EXPECT_FALSE(store->hasKey(str(L"k")));
  EXPECT_TRUE(namesOf(store->getValueNames()).empty());
  EXPECT_TRUE(namesOf(store->getKeyNames()).empty());
  EXPECT_EQ(store->openKey(str(L"k"), kValueStoreRead), nullptr);
  store->flush();
  EXPECT_FALSE(testsupport::exists(path)) << "nothing is written before a change";

  store->setInt(str(L"n"), 5);
  EXPECT_EQ(file(), kBOM + "<valuestore n=\"5\" />\n");
}

// The whole file after each change, written by TinyXML's printer with tabs.
TEST_F(CXmlValueStoreTest, EveryChangeRewritesTheWholeFile) {
  P<CXmlValueStore> store = open();
  store->setString(str(L"title"), str(L"a<b & \"c\""));
  EXPECT_EQ(file(), kBOM + "<valuestore title='a&lt;b &amp; &quot;c&quot;' />\n");
  store->setBool(str(L"on"), true);
  EXPECT_EQ(file(), kBOM + "<valuestore title='a&lt;b &amp; &quot;c&quot;' on=\"true\" />\n");
  store->deleteValue(str(L"title"));
  EXPECT_EQ(file(), kBOM + "<valuestore on=\"true\" />\n");

  P<IValueStore> window = store->openKey(str(L"window"), kValueStoreReadWrite);
  EXPECT_EQ(file(), kBOM + "<valuestore on=\"true\">\n\t<window />\n</valuestore>\n");
  window->setInt(str(L"w"), 640);
  P<IValueStore> pos = window->openKey(str(L"pos"), kValueStoreReadWrite);
  pos->setInt64(str(L"x"), -3);
  EXPECT_EQ(file(), kBOM +
                        "<valuestore on=\"true\">\n"
                        "\t<window w=\"640\">\n"
                        "\t\t<pos x=\"-3\" />\n"
                        "\t</window>\n"
                        "</valuestore>\n");
  store->setDouble(str(L"ratio"), 0.25);
  EXPECT_EQ(file(), kBOM +
                        "<valuestore on=\"true\" ratio=\"0.25\">\n"
                        "\t<window w=\"640\">\n"
                        "\t\t<pos x=\"-3\" />\n"
                        "\t</window>\n"
                        "</valuestore>\n");
  store->deleteKey(str(L"window"));
  EXPECT_EQ(file(), kBOM + "<valuestore on=\"true\" ratio=\"0.25\" />\n");

  // Deleting a value that is not there still writes; deleting a missing key does not.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  store->deleteKey(str(L"missing"));
  EXPECT_FALSE(testsupport::exists(path));
  store->deleteValue(str(L"missing"));
  EXPECT_EQ(file(), kBOM + "<valuestore on=\"true\" ratio=\"0.25\" />\n");
  EXPECT_EQ(testsupport::namesIn(folder.path()), std::vector<std::wstring>{L"settings.xml"})
      << "no temporary left";
}

TEST_F(CXmlValueStoreTest, ValuesComeBackFromTheFileByTheirTexts) {
  {
    P<CXmlValueStore> store = open();
    store->setInt(str(L"int"), -2147483647 - 1);
    store->setInt64(str(L"int64"), -9223372036854775807LL - 1);
    store->setBool(str(L"yes"), true);
    store->setBool(str(L"no"), false);
    store->setDouble(str(L"third"), 1.0 / 3.0);
    const std::vector<std::wstring>& texts = awkwardTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
      store->setString(String(L"s") + intToString(static_cast<int>(i)), stringOf(texts[i]));
    }
  }
  P<CXmlValueStore> store = open();
  EXPECT_EQ(store->getInt(str(L"int"), 0, nullptr), -2147483647 - 1);
  EXPECT_EQ(store->getInt64(str(L"int64"), 0, nullptr), -9223372036854775807LL - 1);
  EXPECT_TRUE(store->getBool(str(L"yes"), false, nullptr));
  EXPECT_FALSE(store->getBool(str(L"no"), true, nullptr));
  // Six significant digits, as the text keeps them.
  EXPECT_EQ(store->getDouble(str(L"third"), 0, nullptr), 0.333333);
  EXPECT_EQ(wide(store->getString(str(L"third"), String(), nullptr)), L"0.333333");
  const std::vector<std::wstring>& texts = awkwardTexts();
  for (size_t i = 0; i < texts.size(); ++i) {
    bool found = false;
    const String name = String(L"s") + intToString(static_cast<int>(i));
    EXPECT_EQ(wide(store->getString(name, String(), &found)), texts[i]);
    EXPECT_TRUE(found);
  }
}

TEST_F(CXmlValueStoreTest, GettersReadTheirTextsStrictly) {
  ASSERT_TRUE(testsupport::writeFile(
      path, "<valuestore empty=\"\" caps=\"True\" one=\"1\" mixed=\"12a\" yes=\"true\" />"));
  P<CXmlValueStore> store = open();
  bool found = false;
  EXPECT_EQ(store->getInt(str(L"empty"), 9, &found), 0);
  EXPECT_TRUE(found) << "an empty text is there, and reads as 0";
  EXPECT_EQ(store->getDouble(str(L"empty"), 9.5, &found), 0.0);
  EXPECT_FALSE(store->getBool(str(L"caps"), true, &found));
  EXPECT_TRUE(found);
  EXPECT_FALSE(store->getBool(str(L"one"), true, nullptr));
  EXPECT_TRUE(store->getBool(str(L"yes"), false, nullptr));
  EXPECT_TRUE(store->getBool(str(L"absent"), true, &found));
  EXPECT_FALSE(found);
  EXPECT_THROW(store->getInt(str(L"mixed"), 0, nullptr), CParseError);
  EXPECT_THROW(store->getInt64(str(L"mixed"), 0, nullptr), CParseError);
  EXPECT_THROW(store->getDouble(str(L"caps"), 0, nullptr), CParseError);

  // An absent value gives the default object itself, and a double default unrounded
  // (its six-digit text would give 3.14159).
  const String fallback = str(L"fallback");
  EXPECT_EQ(store->getString(str(L"absent"), fallback, &found).get(), fallback.get());
  EXPECT_FALSE(found);
  EXPECT_EQ(store->getDouble(str(L"absent"), 3.14159265358979, &found), 3.14159265358979);
  EXPECT_FALSE(found);
  EXPECT_EQ(store->getInt64(str(L"absent"), 1LL << 40, nullptr), 1LL << 40);

  EXPECT_THROW(store->setBinary(str(L"b"), "x", 1), CMethodNotImplementedError);
  EXPECT_THROW(store->setMemoryBlock(str(L"b"), *CMemoryBlock::create(1)),
               CMethodNotImplementedError);
  EXPECT_THROW(store->getMemoryBlock(str(L"b"), P<IMemoryBlock>(), nullptr),
               CMethodNotImplementedError);
}

struct NameCase {
  std::wstring name;
  std::wstring xmlName;
};

// Names as XML names: valid names stay as they are; a first character that may not start
// a name gets "__L__"; every character that no name holds becomes "__<code point>__".
const std::vector<NameCase>& nameCases() {
  static const std::vector<NameCase> cases = {
      {L"plain", L"plain"},
      {L"a.b:c-d_e9", L"a.b:c-d_e9"},
      {L"1 a", L"__L__1__32__a"},
      {L"-x", L"__L__-x"},
      {L".hidden", L"__L__.hidden"},
      {L":x", L"__L__:x"},
      {L"", L"__L__"},
      {L" lead", L"__32__lead"},
      {L"k x=\"evil\"", L"k__32__x__61____34__evil__34__"},
      {L"<a>&'/", L"__60__a__62____38____39____47__"},
      {std::wstring(L"nul\0", 4), L"nul__0__"},
      {L"del\x7f", L"del__127__"},
      {L"\u00e9t\u00e9", L"\u00e9t\u00e9"},
      {L"x\u00d7y", L"x__215__y"},
      {L"\u0301accent", L"__L__\u0301accent"},
      {L"emoji\U0001F600", L"emoji\U0001F600"},
  };
  return cases;
}

TEST_F(CXmlValueStoreTest, NamesBecomeXmlNamesThatComeBackWhole) {
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(testsupport::utf8(stringOf(c.name)));
    EXPECT_EQ(wide(CXmlValueStore::toXmlName(stringOf(c.name))), c.xmlName);
    EXPECT_EQ(wide(CXmlValueStore::fromXmlName(stringOf(c.xmlName))), c.name);
  }
  {
    P<CXmlValueStore> store = open();
    for (const NameCase& c : nameCases()) {
      store->setString(stringOf(c.name), stringOf(L"v-" + c.name));
      store->openKey(stringOf(c.name), kValueStoreReadWrite);
    }
  }
  // The file reads again, with each name once, as a value and as a key: the hostile
  // name injected no attribute of its own.
  P<CXmlValueStore> store = open();
  std::vector<std::wstring> expected;
  for (const NameCase& c : nameCases()) expected.push_back(c.name);
  EXPECT_EQ(namesOf(store->getValueNames()), expected);
  EXPECT_EQ(namesOf(store->getKeyNames()), expected);
  for (const NameCase& c : nameCases()) {
    EXPECT_EQ(wide(store->getString(stringOf(c.name), String(), nullptr)), L"v-" + c.name);
    EXPECT_TRUE(store->hasKey(stringOf(c.name)));
  }
  EXPECT_FALSE(store->hasValue(str(L"x")));
  EXPECT_EQ(file().find("x=\"evil\""), std::string::npos);
}

// What files hold is read as before: "__L__" goes wherever it stands, and only escapes
// of characters that a name cannot hold are decoded.
TEST_F(CXmlValueStoreTest, XmlNamesOfExistingFilesReadAsBefore) {
  const struct {
    const wchar_t* xmlName;
    const wchar_t* name;
  } cases[] = {
      {L"__L__1__32__a", L"1 a"},   {L"a__L__b", L"ab"},          {L"a__32__b", L"a b"},
      {L"x__95__y", L"x__95__y"},   {L"x__032__y", L"x__032__y"}, {L"a__32", L"a__32"},
      {L"____32__", L"__ "},        {L"__60____62__", L"<>"},     {L"__1114112__", L"__1114112__"},
      {L"__55296__", L"__55296__"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wide(CXmlValueStore::fromXmlName(str(c.xmlName))), c.name) << c.xmlName;
  }
  ASSERT_TRUE(
      testsupport::writeFile(path, "<valuestore __L__7__32__up=\"1\" my__L__name=\"2\" />"));
  EXPECT_EQ(namesOf(open()->getValueNames()), (std::vector<std::wstring>{L"7 up", L"myname"}));
}

TEST_F(CXmlValueStoreTest, AnyTopElementIsKeptAndOtherTopNodesGo) {
  ASSERT_TRUE(testsupport::writeFile(
      path,
      "<?xml version=\"1.0\"?>\n<!-- notes -->\n<settings a=\"1\">\n  <k/>\n</settings>\n"
      "<!-- after -->\n"));
  P<CXmlValueStore> store = open();
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_EQ(namesOf(store->getKeyNames()), std::vector<std::wstring>{L"k"});
  store->setInt(str(L"b"), 2);
  EXPECT_EQ(file(), kBOM + "<settings a=\"1\" b=\"2\">\n\t<k />\n</settings>\n");
  EXPECT_EQ(wide(store->toText()), L"<settings a=\"1\" b=\"2\">\n\t<k />\n</settings>\n");

  // A document without an element gets one named "valuestore".
  ASSERT_TRUE(testsupport::writeFile(path, "<!-- only a comment -->"));
  store->reload();
  store->setInt(str(L"c"), 3);
  EXPECT_EQ(file(), kBOM + "<valuestore c=\"3\" />\n");
}

TEST_F(CXmlValueStoreTest, FilesThatDoNotParseRaiseTheParseErrorWithTheirLine) {
  const struct {
    const char* bytes;
    const wchar_t* text;
  } cases[] = {
      {"", L"XML Parse Error in file 'settings.xml', line ?."},
      {"\xEF\xBB\xBF  \n", L"XML Parse Error in file 'settings.xml', line ?."},
      {"<valuestore>\n\t<k />\n\t<k x=\"1\" x=\"2\" />\n</valuestore>\n",
       L"XML Parse Error in file 'settings.xml', line 3."},
      {"<valuestore>\n\t<k>\n</valuestore>\n", L"XML Parse Error in file 'settings.xml', line 3."},
      {"<valuestore>\n\t<k a=\"1\n\n", L"XML Parse Error in file 'settings.xml', line 2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const CParseError& e) {
      EXPECT_EQ(wide(e.getDescription()), c.text);
    }
  }

  // A failed reload leaves the store with what it held.
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore a=\"1\"><k b=\"2\"/></valuestore>"));
  P<CXmlValueStore> store = open();
  P<IValueStore> key = store->openKey(str(L"k"), kValueStoreRead);
  ASSERT_TRUE(testsupport::writeFile(path, "<broken"));
  EXPECT_THROW(store->reload(), CParseError);
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_EQ(key->getInt(str(L"b"), 0, nullptr), 2);
}

TEST_F(CXmlValueStoreTest, FilesOverTheSizeLimitAreRefused) {
  const std::string head = "<valuestore a=\"1\" />";
  std::string bytes = head + std::string(CXmlValueStore::kMaxFileBytes - head.size(), ' ');
  ASSERT_TRUE(testsupport::writeFile(path, bytes));
  EXPECT_EQ(open()->getInt(str(L"a"), 0, nullptr), 1) << "a file of exactly the limit is read";

  bytes += ' ';
  ASSERT_TRUE(testsupport::writeFile(path, bytes));
  try {
    open();
    ADD_FAILURE() << "opened";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()),
              L"The XML file 'settings.xml' is larger than 16 MiB, or of unknown size, and is "
              L"not read.");
  }
}

TEST_F(CXmlValueStoreTest, ReloadReadsTheFileAgainAndLeavesOldSubStoresStale) {
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore a=\"1\"><k b=\"2\"/></valuestore>"));
  P<CXmlValueStore> store = open();
  P<IValueStore> key = store->openKey(str(L"k"), kValueStoreReadWrite);
  P<IValueStore> inner = key->openKey(str(L"inner"), kValueStoreReadWrite);

  // A missing file leaves the document as it is.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  store->reload();
  EXPECT_EQ(key->getInt(str(L"b"), 0, nullptr), 2);
  EXPECT_TRUE(store->hasKey(str(L"k")));

  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore a=\"5\"><k b=\"6\"/></valuestore>"));
  store->reload();
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 5);
  EXPECT_FALSE(store->openKey(str(L"k"), kValueStoreRead)->hasKey(str(L"inner")));
  for (IValueStore* stale : {key.get(), inner.get()}) {
    EXPECT_THROW(stale->getInt(str(L"b"), 0, nullptr), CInvalidObjectStateError);
    EXPECT_THROW(stale->setInt(str(L"b"), 1), CInvalidObjectStateError);
    EXPECT_THROW(stale->hasValue(str(L"b")), CInvalidObjectStateError);
    EXPECT_THROW(stale->getKeyNames(), CInvalidObjectStateError);
    EXPECT_THROW(stale->openKey(str(L"x"), kValueStoreReadWrite), CInvalidObjectStateError);
    EXPECT_THROW(stale->deleteKey(str(L"x")), CInvalidObjectStateError);
    stale->reload();
  }
  EXPECT_EQ(store->openKey(str(L"k"), kValueStoreRead)->getInt(str(L"b"), 0, nullptr), 6);
  // The stale stores still go cleanly, after their root too.
  store.reset();
  key.reset();
  inner.reset();
}

TEST_F(CXmlValueStoreTest, DeletingAKeyLeavesTheSubStoresInsideItStale) {
  ASSERT_TRUE(testsupport::writeFile(
      path, "<valuestore><k n=\"1\"><in/></k><k n=\"2\"/><other/></valuestore>"));
  P<CXmlValueStore> store = open();
  EXPECT_EQ(namesOf(store->getKeyNames()), (std::vector<std::wstring>{L"k", L"k", L"other"}));
  P<IValueStore> first = store->openKey(str(L"k"), kValueStoreReadWrite);
  P<IValueStore> again = store->openKey(str(L"k"), kValueStoreReadWrite);
  P<IValueStore> in = first->openKey(str(L"in"), kValueStoreReadWrite);
  P<IValueStore> other = store->openKey(str(L"other"), kValueStoreReadWrite);
  EXPECT_EQ(first->getInt(str(L"n"), 0, nullptr), 1);

  store->deleteKey(str(L"k"));
  EXPECT_EQ(file(), kBOM + "<valuestore>\n\t<k n=\"2\" />\n\t<other />\n</valuestore>\n");
  for (IValueStore* stale : {first.get(), again.get(), in.get()}) {
    EXPECT_THROW(stale->getValueNames(), CInvalidObjectStateError);
  }
  other->setInt(str(L"o"), 1);
  EXPECT_EQ(store->openKey(str(L"k"), kValueStoreRead)->getInt(str(L"n"), 0, nullptr), 2);
  EXPECT_EQ(file(), kBOM + "<valuestore>\n\t<k n=\"2\" />\n\t<other o=\"1\" />\n</valuestore>\n");
}

TEST_F(CXmlValueStoreTest, AStoreWithoutTheWriteBitRefusesChanges) {
  const std::string bytes = "<valuestore a=\"1\"><k b=\"2\"/></valuestore>";
  ASSERT_TRUE(testsupport::writeFile(path, bytes));
  P<CXmlValueStore> reader = open(kValueStoreRead);
  EXPECT_EQ(reader->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_THROW(reader->setInt(str(L"a"), 2), CReadOnlyError);
  EXPECT_THROW(reader->deleteValue(str(L"a")), CReadOnlyError);
  EXPECT_THROW(reader->deleteValue(str(L"missing")), CReadOnlyError);
  EXPECT_THROW(reader->deleteKey(str(L"k")), CReadOnlyError);
  EXPECT_THROW(reader->openKey(str(L"new"), kValueStoreReadWrite), CReadOnlyError);
  // An existing key opens whatever the mode, and takes no changes either.
  P<IValueStore> key = reader->openKey(str(L"k"), kValueStoreReadWrite);
  EXPECT_EQ(key->getInt(str(L"b"), 0, nullptr), 2);
  EXPECT_THROW(key->setInt(str(L"b"), 3), CReadOnlyError);
  EXPECT_EQ(reader->getInt(str(L"a"), 0, nullptr), 1) << "the refused change is not kept";
  EXPECT_EQ(file(), bytes);

  // A key opened without the write bit from a writable store refuses changes too.
  P<CXmlValueStore> writer = open();
  P<IValueStore> readKey = writer->openKey(str(L"k"), kValueStoreRead);
  try {
    readKey->setInt(str(L"b"), 3);
    ADD_FAILURE() << "changed";
  } catch (const CReadOnlyError& e) {
    String uriText;
    testsupport::uriOf(path)->toString(uriText);
    EXPECT_EQ(wide(e.getDescription()),
              L"The object (" + wide(uriText) + L") is read-only and cannot be changed.");
  }
  writer->openKey(str(L"k"), kValueStoreReadWrite)->setInt(str(L"b"), 3);
  EXPECT_EQ(file(), kBOM + "<valuestore a=\"1\">\n\t<k b=\"3\" />\n</valuestore>\n");
}

// A rewrite that fails leaves the old file whole and no temporary beside it; the change
// stays in the store and goes out with the next write.
TEST_F(CXmlValueStoreTest, AFailedRewriteKeepsTheOldFile) {
  P<CXmlValueStore> store = open();
  store->setInt(str(L"a"), 1);
  const std::string before = file();
  {
    // Held open without delete sharing, the file cannot be replaced.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(store->setInt(str(L"a"), 2), CError);
    CloseHandle(held);
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(testsupport::namesIn(folder.path()), std::vector<std::wstring>{L"settings.xml"});
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 2);
  store->flush();
  EXPECT_EQ(file(), kBOM + "<valuestore a=\"2\" />\n");

  // A folder that is not there: the stream layer's error, and nothing written.
  const std::wstring nowhere = folder.path() + L"\\missing\\settings.xml";
  P<CXmlValueStore> lost =
      CXmlValueStore::create(*testsupport::uriOf(nowhere), kValueStoreReadWrite);
  EXPECT_THROW(lost->setInt(str(L"a"), 1), CError);
  EXPECT_FALSE(testsupport::exists(folder.path() + L"\\missing"));
}

std::wstring parseErrorAt(int line) {
  return L"XML Parse Error in file 'settings.xml', line " + std::to_wstring(line) + L".";
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A file `levels` elements deep: `head` on the first line opens the top element, then
// each further level on a line of its own, `before` and "<k>", then the end tags.
std::string nestedFile(const std::string& head, int levels, const std::string& before = "") {
  return head + repeated("\n" + before + "<k>", levels - 1) + repeated("</k>", levels - 1) +
         "</valuestore>";
}

// A top element with `count` empty children, one a line.
std::string nestedChildren(int count) {
  return "<valuestore>" + repeated("\n<k/>", count) + "\n</valuestore>";
}

constexpr int kDeepest = 256;

// TinyXML parses a file recursively, one level of the stack per level of nesting, so a
// deep file would end the process. The file is refused first, like any malformed file,
// wherever TinyXML would go on reading elements: behind what ends a comment, a section,
// a processing instruction or a doctype for it, behind unquoted attribute values and
// references that run on to a later ";", and in the encoding it settles on.
TEST_F(CXmlValueStoreTest, FilesNestedDeeperThanTheLimitAreRefused) {
  const struct {
    const char* what;
    std::string head;
    std::string before;
  } cases[] = {
      {"plain", "<valuestore>", ""},
      {"comments between the levels", "<valuestore>", "<!-- level -->"},
      {"a processing instruction, to its first \">\"", "<valuestore><?pi >", ""},
      {"a doctype, to its first \">\"", "<valuestore><!DOCTYPE v [ <!ENTITY e \"x\">", ""},
      {"a comment, to its first \"-->\"", "<valuestore><!-- a --->", ""},
      {"a section, to its first \"]]>\"", "<valuestore><![CDATA[ ]]]>", ""},
      {"a reference across a quote", "<valuestore a=\"&#x\" x;\">", ""},
      {"unquoted attribute values", "<valuestore a=1 b=<c>", ""},
      {"U+FFFF inside a tag, UTF-8 by the byte-order mark", "\xEF\xBB\xBF<valuestore \xEF\xBF\xBF>",
       ""},
      {"U+FFFF inside a tag, UTF-8 declared", "<?xml version=\"1.0\"?><valuestore \xEF\xBF\xBF>",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testsupport::writeFile(path, nestedFile(c.head, kDeepest, c.before)));
    EXPECT_EQ(refusal(), L"") << "at the limit";
    // The first element past the limit stands on the line of its level. A file that
    // went to TinyXML at 16,000 levels would end the program, and a program that dies
    // of a stack overflow under Wine may still exit with 0: that one is tried only
    // once the refusal is seen at the limit.
    ASSERT_TRUE(testsupport::writeFile(path, nestedFile(c.head, kDeepest + 1, c.before)));
    ASSERT_EQ(refusal(), parseErrorAt(kDeepest + 1));
    ASSERT_TRUE(testsupport::writeFile(path, nestedFile(c.head, 16000, c.before)));
    EXPECT_EQ(refusal(), parseErrorAt(kDeepest + 1));
  }

  // Where TinyXML stops at a syntax error, it reports it: outside UTF-8 the U+FFFF in
  // the tag is a name without a value.
  ASSERT_TRUE(testsupport::writeFile(
      path, nestedFile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><valuestore \xEF\xBF\xBF>",
                       16000)));
  EXPECT_EQ(refusal(), parseErrorAt(1));
}

// What TinyXML reads as text or as one node holds no levels, however much markup it
// shows: such a file loads with its elements at the limit.
TEST_F(CXmlValueStoreTest, MarkupThatTinyXmlReadsAsTextCountsNoLevel) {
  const std::string keys = repeated("<k>", 1000);
  const struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"an attribute value", "<valuestore a=\"" + keys + "\">"},
      {"a comment", "<valuestore><!--" + keys + "-->"},
      {"comments, which do not nest",
       "<valuestore>" + repeated("<!--", 1000) + repeated("-->", 1000)},
      {"a section", "<valuestore><![CDATA[" + keys + "]]>"},
      {"a processing instruction without \">\"", "<valuestore><?pi " + repeated("<k", 1000) + "?>"},
      {"a quoted value of a declaration", "<valuestore><?xml version=\"" + keys + "\"?>"},
      {"a reference that runs to a later \";\"", "<valuestore a=\"&#x\">" + keys + "x;\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testsupport::writeFile(path, nestedFile(c.head, kDeepest)));
    EXPECT_EQ(refusal(), L"");
  }

  // The deepest key of a file at the limit is there, takes values, and can hold no key.
  ASSERT_TRUE(testsupport::writeFile(path, nestedFile("<valuestore>", kDeepest)));
  P<CXmlValueStore> store = open();
  P<IValueStore> key = store;
  for (int level = 1; level < kDeepest; ++level) {
    key = key->openKey(str(L"k"), kValueStoreReadWrite);
  }
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->hasKey(str(L"k")));
  key->setInt(str(L"deepest"), 1);
  EXPECT_THROW(key->openKey(str(L"deeper"), kValueStoreReadWrite), CInvalidArgError);
  EXPECT_EQ(refusal(), L"") << "the file written reads again";
}

// TinyXML checks every attribute of an element against the earlier ones, so attributes
// cost their count squared; children cost their count. Past the limits a file is
// refused; within them it loads, and a store does not write past them.
TEST_F(CXmlValueStoreTest, ElementsPastTheLimitsOfAttributesAndChildrenAreRefused) {
  const auto attributes = [](int count, const std::string& separator) {
    std::string out;
    for (int i = 0; i < count; ++i) out += separator + "a" + std::to_string(i) + "=\"\"";
    return out;
  };
  // One attribute a line: the 4,097th is on line 4,098.
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore" + attributes(4096, "\n") + " />"));
  {
    P<CXmlValueStore> store = open();
    EXPECT_EQ(namesOf(store->getValueNames()).size(), 4096u);
    EXPECT_THROW(store->setInt(str(L"one more"), 1), CInvalidArgError);
    store->setInt(str(L"a4095"), 1);
    EXPECT_EQ(store->getInt(str(L"a4095"), 0, nullptr), 1) << "values already there change";
  }
  EXPECT_EQ(refusal(), L"");
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore" + attributes(4097, "\n") + " />"));
  EXPECT_EQ(refusal(), parseErrorAt(4098));
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore" + attributes(50000, "\n") + " />"));
  EXPECT_EQ(refusal(), parseErrorAt(4098));

  // 65,536 attributes in all: one more on the top element, and the last one read, on the
  // last line, is past the limit.
  std::string keys;
  for (int i = 0; i < 64; ++i) keys += "\n<k" + std::to_string(i) + attributes(1024, " ") + "/>";
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore>" + keys + "\n</valuestore>"));
  EXPECT_THROW(open()->setInt(str(L"one more"), 1), CInvalidArgError);
  ASSERT_TRUE(testsupport::writeFile(path, "<valuestore x=\"\">" + keys + "\n</valuestore>"));
  EXPECT_EQ(refusal(), parseErrorAt(65));

  // One child a line: the 65,537th is on line 65,538.
  ASSERT_TRUE(testsupport::writeFile(path, nestedChildren(65536)));
  {
    P<CXmlValueStore> store = open();
    EXPECT_EQ(namesOf(store->getKeyNames()).size(), 65536u);
    EXPECT_THROW(store->openKey(str(L"one more"), kValueStoreReadWrite), CInvalidArgError);
    EXPECT_NE(store->openKey(str(L"k"), kValueStoreReadWrite), nullptr);
  }
  ASSERT_TRUE(testsupport::writeFile(path, nestedChildren(65537)));
  EXPECT_EQ(refusal(), parseErrorAt(65538));
  ASSERT_TRUE(testsupport::writeFile(path, nestedChildren(200000)));
  EXPECT_EQ(refusal(), parseErrorAt(65538));
}

// A name or value that is not UTF-8 would be listed under another name, which opens
// nothing: such a file is refused at the line of the first byte that is not UTF-8.
TEST_F(CXmlValueStoreTest, FilesThatAreNotUTF8AreRefused) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an element name", "<valuestore>\n<k\x83/>\n</valuestore>"},
      {"an attribute name", "<valuestore\nv\x83=\"1\" />"},
      {"a value", "<valuestore\nv=\"\x83\" />"},
      {"a comment", "<valuestore>\n<!-- \xFF -->\n</valuestore>"},
      {"an encoded surrogate", "<valuestore>\n<k\xED\xA0\x80/>\n</valuestore>"},
      {"an overlong form", "<valuestore>\n<k\xC0\xAF/>\n</valuestore>"},
      {"an overlong three-byte form", "<valuestore>\n<k\xE0\x80\xAF/>\n</valuestore>"},
      {"a code point above U+10FFFF", "<valuestore>\n<k\xF4\x90\x80\x80/>\n</valuestore>"},
      {"a five-byte form", "<valuestore>\n<k\xF8\x88\x80\x80\x80/>\n</valuestore>"},
      {"a sequence cut by the end", "<valuestore/>\n\xE2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
    EXPECT_EQ(refusal(), parseErrorAt(2));
  }

  // UTF-8 names of two, three and four bytes are listed under names that open them.
  ASSERT_TRUE(testsupport::writeFile(path,
                                     "\xEF\xBB\xBF<valuestore \xC3\xA9=\"1\" \xE4\xB8\xAD=\"2\">"
                                     "<\xF0\x9F\x98\x80 x=\"3\"/></valuestore>"));
  P<CXmlValueStore> store = open();
  for (const std::wstring& name : namesOf(store->getValueNames())) {
    EXPECT_TRUE(store->hasValue(stringOf(name)));
  }
  const std::vector<std::wstring> keys = namesOf(store->getKeyNames());
  ASSERT_EQ(keys, std::vector<std::wstring>{L"\U0001F600"});
  EXPECT_EQ(store->openKey(stringOf(keys[0]), kValueStoreRead)->getInt(str(L"x"), 0, nullptr), 3);
}

// UTF-8 cannot carry an unpaired surrogate: a name or value that holds one is refused
// and nothing is written, where it would have gone in without it. Such a name names
// nothing in the file, where it would have named the name without it.
TEST_F(CXmlValueStoreTest, TextsWithUnpairedSurrogatesAreRefusedNotChanged) {
  P<CXmlValueStore> store = open();
  store->setString(str(L"az"), str(L"kept"));
  store->openKey(str(L"az"), kValueStoreReadWrite);
  const std::string before = file();
  const String unfit[] = {
      stringOf(std::wstring(L"a\xD800z")),
      stringOf(std::wstring(L"a\xDC00z")),
      stringOf(std::wstring(L"a\xDC00\xD800z")),
      String::copyOfUTF8("a\xED\xA0\x80z"),
  };
  for (const String& text : unfit) {
    SCOPED_TRACE(testsupport::utf8(text));
    EXPECT_THROW(store->setString(text, str(L"v")), CInvalidArgError);
    EXPECT_THROW(store->setString(str(L"name"), text), CInvalidArgError);
    EXPECT_THROW(store->openKey(text, kValueStoreReadWrite), CInvalidArgError);
    EXPECT_THROW(CXmlValueStore::toXmlName(text), CInvalidArgError);

    bool found = true;
    EXPECT_EQ(wide(store->getString(text, str(L"default"), &found)), L"default");
    EXPECT_FALSE(found);
    EXPECT_FALSE(store->hasValue(text));
    EXPECT_FALSE(store->hasKey(text));
    EXPECT_EQ(store->openKey(text, kValueStoreRead), nullptr);
    store->deleteValue(text);
    store->deleteKey(text);
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(wide(store->getString(str(L"az"), String(), nullptr)), L"kept");
  EXPECT_TRUE(store->hasKey(str(L"az")));
}

// A writer killed in the middle of a rewrite leaves its temporary sibling; the next
// rewrite takes it away, and leaves those of running writers.
TEST_F(CXmlValueStoreTest, TheNextRewriteRemovesTheSiblingsOfKilledWriters) {
  const auto sibling = [this](DWORD writer) {
    return path + L"." + std::to_wstring(writer) + L"-3.tmp";
  };
  const std::wstring stale = sibling(testsupport::idOfNoProcess());
  const std::wstring live = sibling(GetCurrentProcessId());
  ASSERT_TRUE(testsupport::writeFile(stale, "<valuestore half"));
  ASSERT_TRUE(testsupport::writeFile(live, "<valuestore half"));
  P<CXmlValueStore> store = open();
  EXPECT_TRUE(testsupport::exists(stale)) << "reading leaves it";
  store->setInt(str(L"a"), 1);
  EXPECT_FALSE(testsupport::exists(stale));
  EXPECT_TRUE(testsupport::exists(live));
}

}  // namespace
}  // namespace ovra
