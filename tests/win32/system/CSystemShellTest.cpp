// The system object's shell services: opening documents, their programs, item ID lists
// and the recycle bin, on real files in a temporary folder and checked against the
// shell's own answers.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/system/CSystem.h"
#include "win32/system/IWin32System.h"

namespace ovra::win32 {
namespace {

using testsupport::stringOf;
using testsupport::wide;
using testsupport::writeFile;

// The tests compare URIs through this text, so two URIs count as equal here when they are written
// alike, even if they are different objects.
std::wstring text(const IURI& uri) {
  String out;
  return wide(uri.toString(out));
}

// Expected values are built with this conversion as well, so a test compares against a temporary
// path without spelling out its URI form.
P<IURI> uriOf(const std::wstring& path) {
  return getPathes()->nativePathToURI(stringOf(path));
}

// A list of COM task memory (the shell's allocator), freed with its holder.
struct TaskMemoryFree {
  // Taking void* lets the deleter free any block of the task allocator; unique_ptr skips the call
  // when it holds nothing.
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using List = std::unique_ptr<ITEMIDLIST, TaskMemoryFree>;

// A name the shell cannot parse gives an empty holder rather than a failure here, so a caller that
// needs the list asserts on it first. The shell resolves the name against real items, so the file
// or folder has to exist before it is parsed.
List parse(const std::wstring& path) {
  ITEMIDLIST* list = nullptr;
  if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) return List();
  return List(list);
}

// The kind of list depends on the folder: CSIDL_DESKTOP gives the empty list, just a terminator,
// while CSIDL_DRIVES gives a single item. The tests use these two as their edge cases.
List special(int csidl) {
  ITEMIDLIST* list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return List();
  return List(list);
}

// Comparing the sizes first keeps memcmp within the shorter list. The size includes the two-byte
// terminator, so two empty lists compare equal over 2 bytes. This is equality of bytes, which
// suits copies; two lists for the same file made in different ways may differ.
bool sameItems(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  return ILGetSize(a) == ILGetSize(b) && std::memcmp(a, b, ILGetSize(a)) == 0;
}

// COM objects are reference counted, so the holder gives back one reference instead of deleting
// the object.
struct ReleaseInterface {
  void operator()(IUnknown* object) const { object->Release(); }
};
// A Ref takes over the reference that the creating call returned and adds none of its own, so each
// returned pointer goes into exactly one Ref.
template <class T>
using Ref = std::unique_ptr<T, ReleaseInterface>;

// The parsing name of a folder's child.
std::wstring parsingName(IShellFolder* folder, const ITEMIDLIST* child) {
  // A STRRET can carry the name as a wide string, as narrow text or as an offset into the item
  // itself. StrRetToStrW therefore needs the child too, and turns all three forms into one
  // allocated string. Failures give "?", a character no Windows file name may contain, so it
  // cannot match an expected file path.
  STRRET name = {};
  if (FAILED(folder->GetDisplayNameOf(child, SHGDN_FORPARSING, &name))) return L"?";
  wchar_t* textOut = nullptr;
  if (FAILED(StrRetToStrW(&name, child, &textOut))) return L"?";
  std::wstring result = textOut;
  // The text has been copied into the result by now; the block itself belongs to the caller of
  // StrRetToStrW.
  CoTaskMemFree(textOut);
  return result;
}

class CSystemShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    // S_FALSE, for a thread where COM is already initialised, counts as success too and still
    // needs its matching CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // The pointer is borrowed: the holder returned by getSystem() is gone after this statement, so
    // the object has to be kept alive elsewhere while the test runs.
    system = castChecked<IWin32System>(getSystem().get());
    ASSERT_NE(system, nullptr);
    document = folder.path() + L"\\doc.txt";
    subfolder = folder.path() + L"\\sub";
    ASSERT_TRUE(writeFile(document, "text"));
    ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr));
  }
  // The locals of a test body are destroyed before TearDown runs, so interfaces held in a Ref are
  // released while COM is still initialised.
  void TearDown() override { CoUninitialize(); }

  // A shortcut in the folder to `target`.
  std::wstring makeShortcut(const std::wstring& target) {
    // The name is fixed, so a second call within one test would replace the first shortcut. The
    // path is returned even when a step fails; the failure is already recorded by then.
    const std::wstring path = folder.path() + L"\\doc.lnk";
    IShellLinkW* link = nullptr;
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning a string cannot do. The null checks below do the stopping instead.
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, reinterpret_cast<void**>(&link))));
    if (!link) return path;
    Ref<IShellLinkW> held(link);
    EXPECT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
    // The link object writes its .lnk file through a second interface. It carries its own
    // reference, hence the second holder.
    IPersistFile* file = nullptr;
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    if (!file) return path;
    Ref<IPersistFile> heldFile(file);
    EXPECT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
    return path;
  }

  testsupport::TempFolder folder;
  IWin32System* system = nullptr;
  std::wstring document;
  std::wstring subfolder;
};

// A batch file stands in for a document: the shell runs it, it leaves a mark and ends.
TEST_F(CSystemShellTest, ShellOpenOpensALocalDocument) {
  // Both the folder and the batch file have a space in their names, so a path that was split at
  // spaces on its way to the shell would not start the batch.
  const std::wstring place = folder.path() + L"\\with space";
  ASSERT_TRUE(CreateDirectoryW(place.c_str(), nullptr));
  const std::wstring mark = place + L"\\opened.txt";
  const std::wstring batch = place + L"\\open me.bat";
  // The command interpreter reads batch files in the OEM code page, so the path is converted to
  // it. A character may take two bytes there, hence twice MAX_PATH; the length -1 converts the
  // terminator as well.
  char markPath[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_OEMCP, 0, mark.c_str(), -1, markPath, sizeof(markPath), nullptr, nullptr);
  // The leading @ keeps the command line itself from being echoed, and the quotes keep the
  // redirection target whole despite its space.
  ASSERT_TRUE(writeFile(batch, std::string("@echo opened> \"") + markPath + "\"\r\n"));

  system->shellOpen(*uriOf(batch));

  // Read once the batch has let go of the file: it opens for us alone then.
  std::string content;
  // The batch runs in its own process, so the test polls: 300 rounds of 100 ms make the 30 s named
  // in the message, and the loop ends as soon as some text was read.
  for (int round = 0; round < 300 && content.empty(); ++round) {
    // Share mode 0 makes the open fail while the interpreter still has the mark open, just as it
    // fails while the mark does not exist; both cases lead to another round.
    HANDLE file = CreateFileW(mark.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char bytes[64] = {};
      DWORD read = 0;
      ReadFile(file, bytes, sizeof(bytes) - 1, &read, nullptr);
      CloseHandle(file);
      content.assign(bytes, read);
    }
    // This also covers a mark that exists but has no text yet.
    if (content.empty()) Sleep(100);
  }
  // echo ends its line with a line break, so the comparison covers just the six letters of
  // "opened".
  EXPECT_EQ(content.substr(0, 6), "opened") << "the batch did not run within 30 s";
}

// The path is complete, merely without a file behind it. That is not an error to the caller,
// unlike a relative name, which throws CURIFormatError.
TEST_F(CSystemShellTest, ShellOpenIgnoresADocumentThatIsNotThere) {
  EXPECT_NO_THROW(system->shellOpen(*uriOf(folder.path() + L"\\missing.bat")));
}

// A system object whose shell functions are stand-ins of the test's, on a platform the
// test names.
class CStandInShellSystem : public CSystem {
public:
  using CSystem::bindShellFunctions;
  using CSystem::ShellFunctions;
  // Replaces the system's own platform check, so the test decides the answer whatever Windows it
  // runs on.
  bool isNT5MinorAtLeast1() override { return windowsXP; }
  bool windowsXP = false;
};

// What the stand-ins were asked, and what they answer.
struct ShellCalls {
  std::vector<std::wstring> opened;        // verb, file and the show command of each call
  bool openedWithMore = false;             // a window, parameters or a folder were given
  std::vector<std::wstring> associations;  // flags, kind, path, verb and units of each
  HRESULT associationAnswer = S_OK;
  std::wstring program;
  std::vector<int> metricsAsked;
  // Returned for whichever metric is asked, so metricsAsked has to be checked as well to know that
  // the right one was.
  int digitizer = 0;
  int descriptionsAsked = 0;
  bool descriptionFails = false;
  std::vector<BYTE> recycleBinItem;  // the bin's own item under its parent
} calls;

HINSTANCE WINAPI standInShellExecute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                     LPCWSTR directory, INT show) {
  // Null arguments are written as "(null)", because building a std::wstring from a null pointer is
  // undefined and a missing verb should show up as a readable mismatch.
  calls.opened.push_back(std::wstring(verb ? verb : L"(null)") + L" " + (file ? file : L"(null)") +
                         L" " + std::to_wstring(show));
  // Once set, the flag stays set, so one check after a series of calls covers all of them.
  calls.openedWithMore = calls.openedWithMore || window || parameters || directory;
  // ShellExecute reports success by a value greater than 32, so 42 reads as a started program.
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

HRESULT WINAPI standInAssocQueryString(ASSOCF flags, ASSOCSTR kind, LPCWSTR path, LPCWSTR verb,
                                       LPWSTR out, DWORD* units) {
  // Recorded before *units is overwritten below, so the entry shows the buffer capacity that the
  // caller offered.
  calls.associations.push_back(std::to_wstring(flags) + L" " + std::to_wstring(kind) + L" " +
                               (path ? path : L"(null)") + L" " + (verb ? verb : L"(null)") + L" " +
                               std::to_wstring(*units));
  if (FAILED(calls.associationAnswer)) return calls.associationAnswer;
  // The count handed back includes the terminator: "\\server\apps\x.exe" has 19 characters and
  // gives 20.
  calls.program.copy(out, calls.program.size());
  *units = static_cast<DWORD>(calls.program.size() + 1);
  return calls.associationAnswer;
}

int WINAPI standInSystemMetrics(int index) {
  calls.metricsAsked.push_back(index);
  return calls.digitizer;
}

// Wine's shell describes no item: this one gives the recycle bin's class to the bin's
// own item and a file-system folder's description to every other.
HRESULT WINAPI standInDescription(IShellFolder* /*folder*/, PCUITEMID_CHILD child, int format,
                                  void* out, int size) {
  // Counted before any failure is returned, so refused requests are included.
  ++calls.descriptionsAsked;
  EXPECT_EQ(format, SHGDFIL_DESCRIPTIONID);
  EXPECT_EQ(size, static_cast<int>(sizeof(SHDESCRIPTIONID)));
  if (calls.descriptionFails) return E_FAIL;
  auto* description = static_cast<SHDESCRIPTIONID*>(out);
  const auto* bytes = reinterpret_cast<const BYTE*>(child);
  // The size check comes first because std::equal reads as many bytes as the stored item has. With
  // no stored item nothing matches, since the terminator alone makes a list two bytes long.
  const bool bin = ILGetSize(child) == calls.recycleBinItem.size() &&
                   std::equal(calls.recycleBinItem.begin(), calls.recycleBinItem.end(), bytes);
  // Identifier and class change together, so an ordinary folder differs from the bin in both.
  description->dwDescriptionId = bin ? SHDID_ROOT_REGITEM : SHDID_FS_DIRECTORY;
  description->clsid =
      bin ? CLSID{0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}}
          : CLSID{};
  return S_OK;
}

P<CStandInShellSystem> standInSystem(const ShellCalls& behaviour) {
  calls = behaviour;
  P<CStandInShellSystem> system = P<CStandInShellSystem>::adopt(new CStandInShellSystem());
  CStandInShellSystem::ShellFunctions functions;
  functions.shellExecute = &standInShellExecute;
  functions.assocQueryString = &standInAssocQueryString;
  functions.getSystemMetrics = &standInSystemMetrics;
  functions.getDataFromIDList = &standInDescription;
  system->bindShellFunctions(functions);
  return system;
}

// "file" URIs, local or on a share, reach the shell as their Windows paths; links of
// other schemes as their text, for the programs of their schemes.
TEST_F(CSystemShellTest, ShellOpenHandsPathsAndLinksToTheShell) {
  P<CStandInShellSystem> standIn = standInSystem(ShellCalls());
  // File URIs are decoded on the way, so "a%20b.txt" arrives as "a b.txt" and a host becomes the
  // start of a share path. The http link keeps its %20, query and fragment exactly as written.
  const struct {
    P<IURI> uri;
    std::wstring handedOver;
  } cases[] = {
      {uriOf(document), document},
      {P<IURI>::adopt(new CURI(String(L"file://server/share/dir/a%20b.txt"))),
       L"\\\\server\\share\\dir\\a b.txt"},
      {P<IURI>::adopt(new CURI(String(L"file:/windows/win.ini"))), L"\\windows\\win.ini"},
      {P<IURI>::adopt(new CURI(String(L"http://example.invalid/open%20me.bat?x=1#top"))),
       L"http://example.invalid/open%20me.bat?x=1#top"},
      {P<IURI>::adopt(new CURI(String(L"mailto:someone@example.invalid"))),
       L"mailto:someone@example.invalid"},
  };
  for (const auto& c : cases) {
    calls.opened.clear();
    standIn->shellOpen(*c.uri);
    EXPECT_EQ(calls.opened, std::vector<std::wstring>{L"open " + c.handedOver + L" " +
                                                      std::to_wstring(SW_SHOWNORMAL)})
        << text(*c.uri);
  }
  EXPECT_FALSE(calls.openedWithMore);
}

// A relative name does not reach the shell, which would look for it in the current
// folder and along the search path, where something else could stand in for it. The
// program of another scheme is not looked up.
TEST_F(CSystemShellTest, RelativeNamesAreRefused) {
  P<CStandInShellSystem> standIn = standInSystem(ShellCalls());
  // The list starts with a URI that was given no text.
  std::vector<P<IURI>> relatives = {P<IURI>::adopt(new CURI())};
  // The last case names a drive but has no slash after it, so Windows would resolve it against the
  // current folder of drive C; it counts as relative like the others.
  for (const wchar_t* relative :
       {L"open%20me.bat", L"txtfile", L"file:open%20me.bat", L"file:C:open%20me.bat"}) {
    relatives.push_back(P<IURI>::adopt(new CURI(String(relative))));
  }
  for (const P<IURI>& uri : relatives) {
    EXPECT_THROW(standIn->shellOpen(*uri), CURIFormatError) << text(*uri);
    EXPECT_THROW(standIn->getAssociatedExecutable(*uri), CURIFormatError) << text(*uri);
  }
  // This URI is complete, so the format is not what is refused: a program is looked up for "file"
  // URIs, and another scheme gets its own error type.
  EXPECT_THROW(standIn->getAssociatedExecutable(CURI(String(L"http://example.invalid/a.txt"))),
               CURITypeNotSupportedError);
  // Empty records show that each refusal came before the shell was asked, not after a failed
  // attempt.
  EXPECT_TRUE(calls.opened.empty());
  EXPECT_TRUE(calls.associations.empty());
}

// Wine's shell knows no program for any document; the stand-in names one.
TEST_F(CSystemShellTest, TheAssociatedProgramIsTheURIOfTheShellsAnswer) {
  ShellCalls answering;
  // One program on a local drive and one on a share, as the two kinds of path become URIs in
  // different ways.
  for (const std::wstring& program : {std::wstring(L"C:\\Program Files\\Editor\\edit.exe"),
                                      std::wstring(L"\\\\server\\apps\\x.exe")}) {
    answering.program = program;
    P<CStandInShellSystem> standIn = standInSystem(answering);
    P<IURI> executable = standIn->getAssociatedExecutable(*uriOf(document));
    ASSERT_TRUE(executable) << program;
    EXPECT_EQ(text(*executable), text(*uriOf(program)));
    // Checks the whole request in one string. The trailing 260 is MAX_PATH, the capacity in
    // characters; a single entry means the shell was asked once.
    EXPECT_EQ(calls.associations,
              std::vector<std::wstring>{std::to_wstring(ASSOCF_INIT_DEFAULTTOSTAR) + L" " +
                                        std::to_wstring(ASSOCSTR_EXECUTABLE) + L" " + document +
                                        L" open 260"});
  }
  // With no associated program the answer is an empty pointer, not an exception, and the single
  // recorded request shows that there was no second try with other arguments.
  ShellCalls refusing;
  refusing.associationAnswer = HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
  P<CStandInShellSystem> standIn = standInSystem(refusing);
  EXPECT_FALSE(standIn->getAssociatedExecutable(*uriOf(document)));
  EXPECT_EQ(calls.associations.size(), 1u);
}

TEST_F(CSystemShellTest, TheAssociatedExecutableIsTheShellsAnswerForThePath) {
  // The expected value is asked from the shell with the same flags, kind and verb. The test
  // therefore holds on machines with different programs installed: for each name, both sides must
  // fail or both must agree.
  for (const wchar_t* name : {L"a.ini", L"a.wri", L"a.bat", L"a.qbvnunknown"}) {
    const std::wstring path = folder.path() + L"\\" + name;
    ASSERT_TRUE(writeFile(path, "x"));
    wchar_t program[MAX_PATH] = {};
    // Set anew for each name, because the call replaces the capacity with the length it wrote.
    DWORD count = MAX_PATH;
    const HRESULT answer = AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE,
                                             path.c_str(), L"open", program, &count);
    P<IURI> executable = system->getAssociatedExecutable(*uriOf(path));
    if (FAILED(answer)) {
      EXPECT_FALSE(executable) << name;
    } else {
      ASSERT_TRUE(executable) << name;
      EXPECT_EQ(text(*executable), text(*uriOf(program))) << name;
    }
  }
  // A rooted "file" URI without a drive is the path on the current drive.
  EXPECT_NO_THROW(system->getAssociatedExecutable(CURI(String(L"file:/windows/win.ini"))));
}

TEST_F(CSystemShellTest, SplittingAndCloningCopyTheShellsItems) {
  List file = parse(document);
  ASSERT_TRUE(file);
  // The clone belongs to the caller and is freed through its List, so it has to be a separate
  // block: were it the same pointer, both holders would free it.
  List clone(system->cloneIdList(file.get()));
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.get(), file.get());
  EXPECT_TRUE(sameItems(clone.get(), file.get()));

  ITEMIDLIST* lastItem = nullptr;
  // The parent comes back as the result and the last item through the out parameter. Both are
  // lists of their own, so each gets its own holder.
  List parent(system->splitIdList(file.get(), &lastItem));
  List last(lastItem);
  ASSERT_TRUE(parent && last);
  // ILRemoveLastID cuts a list in place, so it works on a clone and leaves `file` whole for the
  // checks that follow.
  List expectedParent(ILClone(file.get()));
  ASSERT_TRUE(ILRemoveLastID(expectedParent.get()));
  EXPECT_TRUE(sameItems(parent.get(), expectedParent.get()));
  // ILFindLastID returns a pointer into `file`, not a new list; the clone gives the holder
  // something it may free.
  List expectedLast(ILClone(ILFindLastID(file.get())));
  EXPECT_TRUE(sameItems(last.get(), expectedLast.get()));
  List parentOnly(system->splitIdList(file.get(), nullptr));
  EXPECT_TRUE(sameItems(parentOnly.get(), expectedParent.get()));

  // A one-item list: the desktop (the empty list) and the item itself.
  List drives = special(CSIDL_DRIVES);
  ASSERT_TRUE(drives);
  // Confirms the starting point of this case: behind the first item there is just the terminator.
  ASSERT_TRUE(ILIsEmpty(ILGetNext(drives.get())));
  parent.reset(system->splitIdList(drives.get(), &lastItem));
  last.reset(lastItem);
  ASSERT_TRUE(parent && last);
  EXPECT_TRUE(ILIsEmpty(parent.get()));
  EXPECT_TRUE(sameItems(last.get(), drives.get()));

  // The empty list gives two empty lists; no list gives none.
  List desktop(system->cloneIdList(parent.get()));
  // This clone is independent of `parent`, whose list is freed by the reset below.
  ASSERT_TRUE(desktop && ILIsEmpty(desktop.get()));
  parent.reset(system->splitIdList(desktop.get(), &lastItem));
  last.reset(lastItem);
  ASSERT_TRUE(parent && last);
  EXPECT_TRUE(ILIsEmpty(parent.get()) && ILIsEmpty(last.get()));
  // A non-null marker that is never dereferenced: finding null afterwards proves that the call
  // wrote to the parameter and did not merely leave it alone.
  lastItem = reinterpret_cast<ITEMIDLIST*>(1);
  EXPECT_EQ(system->splitIdList(nullptr, &lastItem), nullptr);
  EXPECT_EQ(lastItem, nullptr);
  EXPECT_EQ(system->cloneIdList(nullptr), nullptr);
}

TEST_F(CSystemShellTest, TheParentFolderHoldsTheLastItem) {
  List file = parse(document);
  ASSERT_TRUE(file);
  ITEMIDLIST* lastItem = nullptr;
  // The result is untyped, so the cast is right just as long as it names the same interface as the
  // identifier passed in.
  Ref<IShellFolder> parent(
      static_cast<IShellFolder*>(system->getParentFolder(file.get(), IID_IShellFolder, &lastItem)));
  List last(lastItem);
  ASSERT_TRUE(parent && last);
  // Folder and item are checked as a pair: the item is relative to this folder, and together they
  // have to give back the full path.
  EXPECT_EQ(parsingName(parent.get(), last.get()), document);

  // A one-item list's parent is the desktop itself.
  List drives = special(CSIDL_DRIVES);
  Ref<IShellFolder> desktop(system->getDesktopShellFolder());
  ASSERT_TRUE(drives && desktop);
  // The drives item is its own last item, so asking the desktop about the original list has to
  // give the same name.
  parent.reset(static_cast<IShellFolder*>(
      system->getParentFolder(drives.get(), IID_IShellFolder, &lastItem)));
  last.reset(lastItem);
  ASSERT_TRUE(parent && last);
  EXPECT_EQ(parsingName(parent.get(), last.get()), parsingName(desktop.get(), drives.get()));

  // A folder without the interface asked for: no folder, no item.
  lastItem = reinterpret_cast<ITEMIDLIST*>(1);
  EXPECT_EQ(system->getParentFolder(file.get(), IID_IShellLinkW, &lastItem), nullptr);
  EXPECT_EQ(lastItem, nullptr);
  // Null is accepted for the out parameter too, for callers that want just the folder.
  EXPECT_EQ(system->getParentFolder(nullptr, IID_IShellFolder, nullptr), nullptr);
}

TEST_F(CSystemShellTest, BindingGivesTheFolderThatTheListNames) {
  List desktopList = special(CSIDL_DESKTOP);
  // The empty list names the desktop itself rather than a child of it, so binding to it cannot go
  // through the usual step from a parent to its child.
  ASSERT_TRUE(desktopList && ILIsEmpty(desktopList.get()));
  Ref<IShellFolder> desktop(
      static_cast<IShellFolder*>(system->bindToFolder(desktopList.get(), IID_IShellFolder)));
  EXPECT_TRUE(desktop);

  List sub = parse(subfolder);
  ASSERT_TRUE(sub);
  Ref<IShellFolder> folderOfSub(
      static_cast<IShellFolder*>(system->bindToFolder(sub.get(), IID_IShellFolder)));
  ASSERT_TRUE(folderOfSub);
  // A file that exists in this subfolder alone identifies the folder that was bound: its name is
  // resolved relative to that folder, and the full path has to come out below `subfolder`.
  ASSERT_TRUE(writeFile(subfolder + L"\\inner.txt", "x"));
  ITEMIDLIST* inner = nullptr;
  ASSERT_TRUE(SUCCEEDED(folderOfSub->ParseDisplayName(
      nullptr, nullptr, const_cast<wchar_t*>(L"inner.txt"), nullptr, &inner, nullptr)));
  List innerHeld(inner);
  EXPECT_EQ(parsingName(folderOfSub.get(), inner), subfolder + L"\\inner.txt");

  List file = parse(document);
  // A document is no folder, so binding to it gives null, as does a null list.
  EXPECT_EQ(system->bindToFolder(file.get(), IID_IShellFolder), nullptr);
  EXPECT_EQ(system->bindToFolder(nullptr, IID_IShellFolder), nullptr);
}

TEST_F(CSystemShellTest, PathsOfItemsEndInABackslashForFolders) {
  List file = parse(document);
  List sub = parse(subfolder);
  List desktop = special(CSIDL_DESKTOP);
  List drives = special(CSIDL_DRIVES);
  ASSERT_TRUE(file && sub && desktop && drives);
  EXPECT_EQ(wide(system->idListToPath(file.get(), false)), document);
  EXPECT_EQ(wide(system->idListToPath(sub.get(), false)), subfolder + L"\\");
  wchar_t desktopPath[MAX_PATH] = {};
  ASSERT_TRUE(SHGetPathFromIDListW(desktop.get(), desktopPath));
  // SHGetPathFromIDListW returns the desktop's path without a closing backslash, so the expected
  // value adds the one that idListToPath puts after folders.
  EXPECT_EQ(wide(system->idListToPath(desktop.get(), false)), std::wstring(desktopPath) + L"\\");

  P<IURI> uri = system->idListToFileURI(sub.get(), false);
  ASSERT_TRUE(uri);
  EXPECT_EQ(text(*uri), text(*uriOf(subfolder + L"\\")));

  // A virtual folder has no path.
  EXPECT_TRUE(system->idListToPath(drives.get(), false)->isNull());
  // Having no path is reported in two ways: idListToPath still returns an object, one whose
  // isNull() is true, while idListToFileURI returns an empty pointer.
  EXPECT_FALSE(system->idListToFileURI(drives.get(), true));
  EXPECT_TRUE(system->idListToPath(nullptr, false)->isNull());
  EXPECT_TRUE(system->idListToPath(nullptr, true)->isNull());
}

TEST_F(CSystemShellTest, ShortcutsLeadToTheirTargets) {
  // The shortcut is saved first, since parsing its path needs the file on disk.
  const std::wstring shortcut = makeShortcut(document);
  List link = parse(shortcut);
  List file = parse(document);
  ASSERT_TRUE(link && file);

  List target(system->getShortcutTarget(link.get(), false));
  ASSERT_TRUE(target);
  wchar_t targetPath[MAX_PATH] = {};
  // The target is compared by path and not with sameItems, because a list stored in a shortcut can
  // differ in bytes from one parsed afresh.
  ASSERT_TRUE(SHGetPathFromIDListW(target.get(), targetPath));
  EXPECT_EQ(std::wstring(targetPath), document);

  // The flag decides whether a shortcut is followed: the same list gives the path of doc.txt with
  // true and that of doc.lnk with false.
  EXPECT_EQ(wide(system->idListToPath(link.get(), true)), document);
  EXPECT_EQ(wide(system->idListToPath(link.get(), false)), shortcut);
  P<IURI> uri = system->idListToFileURI(link.get(), true);
  ASSERT_TRUE(uri);
  EXPECT_EQ(text(*uri), text(*uriOf(document)));

  // A file that is no shortcut: nothing, or a copy of its own list when asked for one.
  EXPECT_EQ(system->getShortcutTarget(file.get(), false), nullptr);
  List copy(system->getShortcutTarget(file.get(), true));
  ASSERT_TRUE(copy);
  // The result is owned by the caller in this case as well, so it must not be the list that was
  // passed in.
  EXPECT_NE(copy.get(), file.get());
  EXPECT_TRUE(sameItems(copy.get(), file.get()));
  EXPECT_EQ(wide(system->idListToPath(file.get(), true)), document);
}

TEST_F(CSystemShellTest, TheUIObjectComesFromTheParentFolder) {
  List file = parse(document);
  ASSERT_TRUE(file);
  Ref<IContextMenu> menu(
      static_cast<IContextMenu*>(system->getUIObjectOf(file.get(), IID_IContextMenu, nullptr)));
  EXPECT_TRUE(menu);
  // An interface that the parent folder does not offer for the item gives null, as a null list
  // does.
  EXPECT_EQ(system->getUIObjectOf(file.get(), IID_IShellLinkW, nullptr), nullptr);
  EXPECT_EQ(system->getUIObjectOf(nullptr, IID_IContextMenu, nullptr), nullptr);
}

TEST_F(CSystemShellTest, ShellMemoryIsTheTaskAllocators) {
  void* memory = system->shellAlloc(64);
  ASSERT_NE(memory, nullptr);
  // Writing all 64 bytes shows that the whole requested size can be used.
  std::memset(memory, 0xAB, 64);
  IMalloc* allocator = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetMalloc(&allocator)));
  // DidAlloc answers 1 for a block that came from this allocator. GetSize may report more than was
  // requested, hence the comparison with at least 64.
  EXPECT_EQ(allocator->DidAlloc(memory), 1);
  EXPECT_GE(allocator->GetSize(memory), 64u);
  allocator->Release();
  system->shellFree(memory);
  // Freeing null is allowed and does nothing to the memory released before.
  system->shellFree(nullptr);
}

// Whether the shell's description of the item names the recycle bin's class.
bool shellSaysRecycleBin(const std::wstring& path) {
  List list = parse(path);
  if (!list) return false;
  IShellFolder* parent = nullptr;
  // SHBindToParent sets this to a position inside `list`, so it is not freed on its own and is
  // valid just while `list` lives.
  LPCITEMIDLIST child = nullptr;
  if (FAILED(
          SHBindToParent(list.get(), IID_IShellFolder, reinterpret_cast<void**>(&parent), &child)))
    return false;
  Ref<IShellFolder> held(parent);
  SHDESCRIPTIONID description = {};
  if (FAILED(SHGetDataFromIDListW(parent, child, SHGDFIL_DESCRIPTIONID, &description,
                                  sizeof(description))))
    return false;
  const CLSID recycleBin = {
      0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};
  return IsEqualCLSID(description.clsid, recycleBin);
}

TEST_F(CSystemShellTest, OnlyTheRecycleBinIsTheRecycleBin) {
  EXPECT_FALSE(system->isRecycleBin(*uriOf(subfolder + L"\\")));
  EXPECT_FALSE(system->isRecycleBin(*uriOf(folder.path() + L"\\not\\there.txt")));
  // The "::{...}" form is the shell's parsing name for a virtual folder, which has no path on
  // disk.
  const std::wstring bin = L"::{645FF040-5081-101B-9F08-00AA002F954E}";
  EXPECT_EQ(system->isRecycleBin(*uriOf(bin)), shellSaysRecycleBin(bin));

  // Through a stand-in for the shell's description of an item, which Wine does not give.
  List binList = parse(bin);
  ASSERT_TRUE(binList);
  // Points into binList and is not owned; the bytes are copied into the vector below.
  const ITEMIDLIST* binItem = ILFindLastID(binList.get());
  ShellCalls describing;
  describing.recycleBinItem.assign(reinterpret_cast<const BYTE*>(binItem),
                                   reinterpret_cast<const BYTE*>(binItem) + ILGetSize(binItem));
  P<CStandInShellSystem> standIn = standInSystem(describing);
  EXPECT_TRUE(standIn->isRecycleBin(*uriOf(bin)));
  EXPECT_FALSE(standIn->isRecycleBin(*uriOf(subfolder + L"\\")));
  EXPECT_FALSE(standIn->isRecycleBin(*uriOf(document)));
  // The three questions above make three descriptions, one for each item.
  EXPECT_EQ(calls.descriptionsAsked, 3);
  calls.descriptionFails = true;
  EXPECT_FALSE(standIn->isRecycleBin(*uriOf(bin)));
}

// Wine reports no digitizer; the stand-in reports what the test sets.
TEST_F(CSystemShellTest, TouchInputIsAReadyDigitizerWithTouchOrSeveralInputs) {
  // The rule behind the table is the ready bit together with integrated touch or multiple inputs.
  // NID_READY | NID_INTEGRATED_TOUCH is 0x81 and passes; 0x82, external touch without multiple
  // inputs, does not; 0x41 has both deciding bits but is not ready.
  const struct {
    int digitizer;
    bool touch;
  } cases[] = {
      {0, false},
      {NID_READY, false},
      {NID_READY | NID_INTEGRATED_TOUCH, true},
      {NID_READY | NID_MULTI_INPUT, true},
      {NID_READY | NID_MULTI_INPUT | NID_INTEGRATED_TOUCH | NID_EXTERNAL_TOUCH, true},
      {NID_READY | NID_EXTERNAL_TOUCH, false},
      {NID_READY | NID_INTEGRATED_PEN | NID_EXTERNAL_PEN, false},
      {NID_MULTI_INPUT | NID_INTEGRATED_TOUCH, false},
  };
  for (const auto& c : cases) {
    ShellCalls behaviour;
    behaviour.digitizer = c.digitizer;
    P<CStandInShellSystem> standIn = standInSystem(behaviour);
    EXPECT_EQ(standIn->hasTouchInput(), c.touch) << c.digitizer;
    // Exactly one metric is read for each answer, with all bits taken from that single value.
    EXPECT_EQ(calls.metricsAsked, std::vector<int>{SM_DIGITIZER}) << c.digitizer;
  }
  // Windows XP and Server 2003 report digitizers that are no touch screens.
  ShellCalls touchScreen;
  // The same bits count as touch on a later platform, so the refusal below can come just from the
  // platform check.
  touchScreen.digitizer = NID_READY | NID_MULTI_INPUT | NID_INTEGRATED_TOUCH;
  P<CStandInShellSystem> standIn = standInSystem(touchScreen);
  standIn->windowsXP = true;
  EXPECT_FALSE(standIn->hasTouchInput());
  // No metric was asked for, so the platform is checked before the digitizer is read.
  EXPECT_TRUE(calls.metricsAsked.empty());
}

}  // namespace
}  // namespace ovra::win32
