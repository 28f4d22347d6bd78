#include "streams/stores/CXmlValueStore.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CParseError.h"
#include "core/errors/CReadOnlyError.h"
#include "core/memory/CMemoryBlock.h"
#include "streams/uri/CURI.h"
#include "tests/streams/stores/StoreNames.h"
#include "tests/streams/win32/DiskFiles.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "text/NumberText.h"
#include "text/String.h"

namespace ovra {
namespace {

using storetest::namesOf;
using testsupport::stringOf;
using testsupport::wide;

const std::string kBOM = "\xEF\xBB\xBF";

String str(const wchar_t* text) {
  return String::copyOf(text);
}

// Texts that the file must carry through its escapes.
const std::vector<std::wstring>& awkwardTexts() {
  static const std::vector<std::wstring> texts = {
      L"", L"line1\nline2\r\n", L"\ttab", L"  two  ", L"quote \" and '", L"<&>", L"&#x41;",
      L"\u00fc\u4e2d\U0001F600", std::wstring(L"a\0b", 3)};
  return texts;
}

class CXmlValueStoreTest : public ::testing::Test {
protected:
  P<CXmlValueStore> open(int32_t mode = kValueStoreReadWrite) {
    return CXmlValueStore::create(*disktest::uriOf(path), mode);
  }
  std::string file() const { return disktest::readFile(path); }
  // The names of the files in the folder, for leftovers of a rewrite.
  std::vector<std::wstring> folderFiles() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder.path() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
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
  EXPECT_FALSE(disktest::exists(path)) << "nothing is written before a change";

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
  EXPECT_FALSE(disktest::exists(path));
  store->deleteValue(str(L"missing"));
  EXPECT_EQ(file(), kBOM + "<valuestore on=\"true\" ratio=\"0.25\" />\n");
  EXPECT_EQ(folderFiles(), std::vector<std::wstring>{L"settings.xml"}) << "no temporary left";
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
  ASSERT_TRUE(disktest::writeFile(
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
      {L"__L__1__32__a", L"1 a"}, {L"a__L__b", L"ab"},         {L"a__32__b", L"a b"},
      {L"x__95__y", L"x__95__y"}, {L"x__032__y", L"x__032__y"}, {L"a__32", L"a__32"},
      {L"____32__", L"__ "},      {L"__60____62__", L"<>"},     {L"__1114112__", L"__1114112__"},
      {L"__55296__", L"__55296__"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wide(CXmlValueStore::fromXmlName(str(c.xmlName))), c.name) << c.xmlName;
  }
  ASSERT_TRUE(disktest::writeFile(path, "<valuestore __L__7__32__up=\"1\" my__L__name=\"2\" />"));
  EXPECT_EQ(namesOf(open()->getValueNames()), (std::vector<std::wstring>{L"7 up", L"myname"}));
}

TEST_F(CXmlValueStoreTest, AnyTopElementIsKeptAndOtherTopNodesGo) {
  ASSERT_TRUE(disktest::writeFile(
      path, "<?xml version=\"1.0\"?>\n<!-- notes -->\n<settings a=\"1\">\n  <k/>\n</settings>\n"
            "<!-- after -->\n"));
  P<CXmlValueStore> store = open();
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_EQ(namesOf(store->getKeyNames()), std::vector<std::wstring>{L"k"});
  store->setInt(str(L"b"), 2);
  EXPECT_EQ(file(), kBOM + "<settings a=\"1\" b=\"2\">\n\t<k />\n</settings>\n");
  EXPECT_EQ(wide(store->toText()), L"<settings a=\"1\" b=\"2\">\n\t<k />\n</settings>\n");

  // A document without an element gets one named "valuestore".
  ASSERT_TRUE(disktest::writeFile(path, "<!-- only a comment -->"));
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
    ASSERT_TRUE(disktest::writeFile(path, c.bytes));
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const CParseError& e) {
      EXPECT_EQ(wide(e.getDescription()), c.text);
    }
  }

  // A failed reload leaves the store with what it held.
  ASSERT_TRUE(disktest::writeFile(path, "<valuestore a=\"1\"><k b=\"2\"/></valuestore>"));
  P<CXmlValueStore> store = open();
  P<IValueStore> key = store->openKey(str(L"k"), kValueStoreRead);
  ASSERT_TRUE(disktest::writeFile(path, "<broken"));
  EXPECT_THROW(store->reload(), CParseError);
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_EQ(key->getInt(str(L"b"), 0, nullptr), 2);
}

TEST_F(CXmlValueStoreTest, FilesOverTheSizeLimitAreRefused) {
  const std::string head = "<valuestore a=\"1\" />";
  std::string bytes = head + std::string(CXmlValueStore::kMaxFileBytes - head.size(), ' ');
  ASSERT_TRUE(disktest::writeFile(path, bytes));
  EXPECT_EQ(open()->getInt(str(L"a"), 0, nullptr), 1) << "a file of exactly the limit is read";

  bytes += ' ';
  ASSERT_TRUE(disktest::writeFile(path, bytes));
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
  ASSERT_TRUE(disktest::writeFile(path, "<valuestore a=\"1\"><k b=\"2\"/></valuestore>"));
  P<CXmlValueStore> store = open();
  P<IValueStore> key = store->openKey(str(L"k"), kValueStoreReadWrite);
  P<IValueStore> inner = key->openKey(str(L"inner"), kValueStoreReadWrite);

  // A missing file leaves the document as it is.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  store->reload();
  EXPECT_EQ(key->getInt(str(L"b"), 0, nullptr), 2);
  EXPECT_TRUE(store->hasKey(str(L"k")));

  ASSERT_TRUE(disktest::writeFile(path, "<valuestore a=\"5\"><k b=\"6\"/></valuestore>"));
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
  ASSERT_TRUE(disktest::writeFile(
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
  ASSERT_TRUE(disktest::writeFile(path, bytes));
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
    disktest::uriOf(path)->toString(uriText);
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
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(store->setInt(str(L"a"), 2), CError);
    CloseHandle(held);
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(folderFiles(), std::vector<std::wstring>{L"settings.xml"});
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 2);
  store->flush();
  EXPECT_EQ(file(), kBOM + "<valuestore a=\"2\" />\n");

  // A folder that is not there: the stream layer's error, and nothing written.
  const std::wstring nowhere = folder.path() + L"\\missing\\settings.xml";
  P<CXmlValueStore> lost = CXmlValueStore::create(*disktest::uriOf(nowhere), kValueStoreReadWrite);
  EXPECT_THROW(lost->setInt(str(L"a"), 1), CError);
  EXPECT_FALSE(disktest::exists(folder.path() + L"\\missing"));
}

}  // namespace
}  // namespace ovra
