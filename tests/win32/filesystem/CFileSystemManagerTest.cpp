/*
 * Tests how the manager picks among its registered file systems, relays their volume events and
 * copes with file systems and listeners that leave in the middle of a call. Fake file systems
 * write the operations they answer into a shared log, so a test calls the manager and then reads
 * from the log who answered. The fixture registers first and then second for one scheme, so their
 * order alone decides between them. A test that looks at a single call clears the log before it.
 * The last tests use the real Windows file system, directly and through the global manager.
 */
#include "win32/filesystem/CFileSystemManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/collections/CConstArray.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidVolumeIDError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/LifeCounter.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/CFileSystem.h"

namespace ovra {
namespace {

using testsupport::textOf;
using testsupport::wide;

// A file object of given kind, size and times (microseconds).
class CFakeFileObject : public CObject, public virtual IFileObject {
public:
  // The three times are neighbours of one type, so a swapped pair compiles unnoticed: the order is
  // creation, access, write.
  CFakeFileObject(int kind, int64_t size, int64_t creation, int64_t access, int64_t write)
      : kind(kind), size(size), creation(creation), access(access), write(write) {}

  // Kind 0 reads as a file and 1 as a folder; another value would be neither. A test that wants
  // isFile to fail on an object that exists serves one of kind 1.
  int getKind() override { return kind; }
  bool isFile() override { return kind == 0; }
  bool isFolder() override { return kind == 1; }
  bool hasSubFolders() override { return false; }
  bool isFileSystemAncestor() override { return false; }
  String getName() override { return String(); }
  int64_t getSize() override { return size; }
  int64_t getLastAccessTime() override { return access; }
  int64_t getLastWriteTime() override { return write; }
  int64_t getCreationTime() override { return creation; }
  void setCreationTime(int64_t) override {}
  int getAttributes() override { return 0; }
  void setAttributes(int) override {}
  P<IURI> getURI() override { return nullptr; }
  P<IURI> getIcon(bool) override { return nullptr; }
  String getTypeName() override { return String(String::Null()); }

private:
  int kind;
  int64_t size;
  int64_t creation;
  int64_t access;
  int64_t write;
};

// A file system of one scheme that writes each call it answers into a shared log as
// "<name>.<operation>", serves the file objects it is given (others are missing, as the
// Windows file system reports them), owns the volume ids that begin with its name, and
// keeps its volume listeners frail or counted as they come.
class CFakeFileSystem : public CObject, public virtual IFileSystem {
public:
  // The scheme is kept as a bare pointer and has to outlive the object, as the string literals
  // passed here do. So does the log, which may be null when nothing is to be recorded. With a
  // LifeCounter given, the life member lets a test count how many of these objects were made and
  // destroyed.
  CFakeFileSystem(std::string name, const char* scheme, std::vector<std::string>* log,
                  testsupport::LifeCounter* lives = nullptr)
      : name(std::move(name)), scheme(scheme), log(log), life(lives) {}
  ~CFakeFileSystem() override { alive = false; }

  // adopt takes over the reference a new object starts with, so the caller holds the only one and
  // the object goes when the last P to it does.
  static P<CFakeFileSystem> create(const std::string& name, const char* scheme,
                                   std::vector<std::string>* log,
                                   testsupport::LifeCounter* lives = nullptr) {
    return P<CFakeFileSystem>::adopt(new CFakeFileSystem(name, scheme, log, lives));
  }

  // Objects are found by the exact text of the URI: "test:/a" and "test:/a/" are two entries, and
  // serving a URI again replaces its object.
  void serve(const std::wstring& uri, const P<IFileObject>& object) { objects[uri] = object; }

  // What getFileObject does before it answers; empty: nothing.
  std::function<void()> onGetFileObject;

  // Not written to the log. The manager may ask this of several file systems before one accepts,
  // and the log is to hold just the operation that was then carried out.
  bool canHandleURI(const IURI& uri) override {
    check();
    return uri.isScheme(String(scheme));
  }
  // An id is owned when it starts with the name: "first" owns "first-x" and "first-volume" but not
  // "osfs:x".
  bool ownsVolumeId(const String& volumeId) override { return volumeId->startsWith(name.c_str()); }
  P<IFileSystemVolume> getVolumeOfURI(const IURI&) override {
    // The comma expression logs the call and then yields the value after it, here null. The other
    // one-line operations that call note work the same way.
    return note("getVolumeOfURI"), nullptr;
  }
  P<IFileSystemVolume> getVolume(const String&) override { return note("getVolume"), nullptr; }
  // Gives one id made from the name, "first-volume" for "first", so a joined list shows the order
  // of the file systems without help from the log.
  P<IConstEnum> getVolumeIds(const String&) override {
    P<CConstArray> ids = makeEmptyConstArray();
    ids->add(PC<IBase>(String::copyOf((name + "-volume").c_str()).get()));
    return ids->getConstEnum();
  }
  // Both overloads store the bare pointer and differ in their log entry, by which a test sees
  // whether a listener came as frail or counted. Since no reference is held, a listener must be
  // taken out before it dies, or reportVolume would call a dead object.
  void addVolumeListener(PFrail<IFileSystemVolumeListener> listener) override {
    note("addFrailListener");
    listeners.push_back(listener.object);
  }
  void addVolumeListener(P<IFileSystemVolumeListener> listener) override {
    note("addListener");
    listeners.push_back(listener.get());
  }
  void removeVolumeListener(IFileSystemVolumeListener* listener) override {
    note("removeListener");
    // Takes out one entry, so a listener registered twice stays in once. The return must follow
    // the erase directly, because the erase invalidates the iterator. An unknown listener changes
    // nothing but is still logged above.
    for (auto at = listeners.begin(); at != listeners.end(); ++at) {
      if (*at == listener) {
        listeners.erase(at);
        return;
      }
    }
  }
  int64_t getAvailableSpace(const IURI&) override { return note("getAvailableSpace"), 7; }
  P<IConstEnum> getRootURIs() override {
    P<CConstArray> roots = makeEmptyConstArray();
    roots->add(PC<IBase>(P<IURI>::adopt(new CURI(String::copyOf((name + ":/").c_str())))));
    return roots->getConstEnum();
  }
  P<IEnum> getAncestorURIs(const IURI&) override { return note("getAncestorURIs"), nullptr; }
  P<IFileObjectCursor> getFolderCursor(const IURI&, const String&) override {
    return note("getFolderCursor"), nullptr;
  }
  P<IFileObjectCursor> getShellFolderCursor(const IURI&) override {
    return note("getShellFolderCursor"), nullptr;
  }
  bool isVirtualURI(const IURI&) override { return note("isVirtualURI"), true; }
  // The call is logged before the search, so a lookup that ends in CFileNotFoundError shows in the
  // log too. The hook may make the manager drop this object in mid-call; the second check stands
  // after it to notice a destructor that has already run.
  P<IFileObject> getFileObject(const IURI& uri) override {
    note("getFileObject");
    if (onGetFileObject) onGetFileObject();
    check();
    auto found = objects.find(textOf(uri));
    if (found == objects.end()) throw CFileNotFoundError(uri);
    return found->second;
  }
  P<IURI> getDefaultIconURI() override { return nullptr; }
  P<IBase> getExtra(const String&) override { return nullptr; }
  P<IFileInformation> getFileInformation(const IURI&) override {
    return note("getFileInformation"), nullptr;
  }
  bool deleteFile(const IURI&, bool) override { return note("deleteFile"), true; }
  bool deleteFolder(const IURI&, bool) override { return note("deleteFolder"), true; }
  bool deleteFolderTree(const IURI&, bool) override { return note("deleteFolderTree"), true; }
  bool createFolder(const IURI&, bool) override { return note("createFolder"), true; }

  // Reports a volume event to every listener, as a file system's window would.
  void reportVolume(bool added, const IURI& root) {
    // Loops over a copy because a listener may unregister during the event. When the manager loses
    // its last listener it calls removeVolumeListener on this object, and that erase would
    // invalidate the iterators of a loop over the member itself.
    for (IFileSystemVolumeListener* listener : std::vector<IFileSystemVolumeListener*>(listeners)) {
      if (added) {
        listener->onVolumeAdded(this, &root);
      } else {
        listener->onVolumeRemoved(this, &root);
      }
    }
  }

  size_t listenerCount() const { return listeners.size(); }
  // Calls that reached this object after its destructor had begun.
  static std::atomic<int> callsAfterDeath;

private:
  void note(const char* operation) {
    // Comes before the return for a null log, so a file system that records nothing is still
    // checked for late calls.
    check();
    if (!log) return;
    // The file systems of a test share one log, and the race test calls them from several
    // threads at once.
    static std::mutex logLock;
    // The mutex is static because the log is shared between objects: a mutex in each object would
    // not keep two of them from pushing at the same time.
    const std::lock_guard<std::mutex> locked(logLock);
    log->push_back(name + "." + operation);
  }
  void check() const {
    if (!alive) ++callsAfterDeath;
  }

  std::string name;
  const char* scheme;
  std::vector<std::string>* log;
  testsupport::LifeCounter::Life life;
  // Cleared in the destructor and read by check, possibly on different threads, hence atomic.
  std::atomic<bool> alive{true};
  std::map<std::wstring, P<IFileObject>> objects;
  std::vector<IFileSystemVolumeListener*> listeners;
};

std::atomic<int> CFakeFileSystem::callsAfterDeath{0};

// Writes each event it hears as "<name>.added <root>" with the reporting file system.
class CRecordingListener : public CObject, public virtual IFileSystemVolumeListener {
public:
  CRecordingListener(std::string name, std::vector<std::string>* log)
      : name(std::move(name)), log(log) {}

  void onVolumeAdded(IFileSystem* fileSystem, const IURI* root) override {
    record("added", fileSystem, root);
  }
  void onVolumeRemoved(IFileSystem* fileSystem, const IURI* root) override {
    record("removed", fileSystem, root);
  }

  // Kept for comparing addresses. It holds no reference and is null until the first event.
  IFileSystem* lastReporter = nullptr;
  // Runs after each event; empty: nothing.
  std::function<void()> afterEvent;

private:
  // The event is written down before afterEvent runs, so a listener that removes itself there has
  // already recorded what it heard.
  void record(const char* what, IFileSystem* fileSystem, const IURI* root) {
    lastReporter = fileSystem;
    String text;
    log->push_back(name + "." + what + " " + testsupport::utf8(root->toString(text)));
    if (afterEvent) afterEvent();
  }

  std::string name;
  std::vector<std::string>* log;
};

class CFileSystemManagerTest : public ::testing::Test {
protected:
  // first becomes entry 0, the oldest, and second entry 1, the newest. Both accept the scheme
  // "test", so either could serve a call, and the log tells from which end of the list the manager
  // started.
  void SetUp() override {
    manager = CFileSystemManager::create();
    first = CFakeFileSystem::create("first", "test", &log);
    second = CFakeFileSystem::create("second", "test", &log);
    manager->addFileSystem(first.get());
    manager->addFileSystem(second.get());
  }

  // Declared before the manager and the fakes and so destroyed after them. A manager that still
  // has listeners unregisters as it goes, and the fakes then write their removeListener entries
  // here.
  std::vector<std::string> log;
  P<CFileSystemManager> manager;
  P<CFakeFileSystem> first;
  P<CFakeFileSystem> second;
  const CURI uri{String(L"test:/a/b.txt")};
  // The slash at the end makes this a folder URI; isFolder refuses a URI without it before any
  // lookup.
  const CURI folderUri{String(L"test:/a/")};
  // Neither file system of the fixture accepts this scheme.
  const CURI foreign{String(L"other:/a/b.txt")};
};

TEST_F(CFileSystemManagerTest, LookupsGoToTheNewestAndChangesToTheOldestFileSystem) {
  struct Case {
    const char* expected;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"second.getFileObject",
       [&] {
         // second serves no object here, so the lookup throws after the entry has been logged. The
         // expected log also shows that the manager does not turn to first after such a failure.
         try {
           manager->getFileObject(uri);
         } catch (const CFileNotFoundError&) {
         }
       }},
      {"second.getFolderCursor", [&] { manager->getFolderCursor(folderUri, String()); }},
      {"second.getShellFolderCursor", [&] { manager->getShellFolderCursor(folderUri); }},
      {"second.getVolumeOfURI", [&] { manager->getVolumeOfURI(uri); }},
      {"second.getAvailableSpace", [&] { EXPECT_EQ(manager->getAvailableSpace(uri), 7); }},
      {"second.getAncestorURIs", [&] { manager->getAncestorURIs(uri); }},
      {"first.createFolder", [&] { EXPECT_TRUE(manager->createFolder(folderUri, true)); }},
      {"first.getFileInformation", [&] { manager->getFileInformation(uri); }},
      {"first.isVirtualURI", [&] { EXPECT_TRUE(manager->isVirtualURI(uri)); }},
      {"first.deleteFile", [&] { EXPECT_TRUE(manager->deleteFile(uri, false)); }},
      {"first.deleteFolder", [&] { EXPECT_TRUE(manager->deleteFolder(folderUri, false)); }},
      {"first.deleteFolderTree", [&] { EXPECT_TRUE(manager->deleteFolderTree(folderUri, true)); }},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison with a single entry also proves that no second file
    // system was called.
    log.clear();
    c.call();
    EXPECT_EQ(log, std::vector<std::string>{c.expected});
  }
}

TEST_F(CFileSystemManagerTest, AFileSystemThatRefusesTheURIIsPassedOver) {
  // As the newest entry, other has to be passed over when a cursor is asked for a "test" URI.
  // Changes start at the oldest, so for the foreign URI they have to pass over first and second.
  P<CFakeFileSystem> other = CFakeFileSystem::create("other", "other", &log);
  manager->addFileSystem(other.get());
  EXPECT_TRUE(manager->canHandleURI(foreign));
  manager->deleteFile(foreign, false);
  manager->getFolderCursor(uri, String());
  manager->createFolder(foreign, false);
  EXPECT_EQ(log, (std::vector<std::string>{"other.deleteFile", "second.getFolderCursor",
                                           "other.createFolder"}));
}

TEST_F(CFileSystemManagerTest, AURIThatNoFileSystemServesIsNotSupported) {
  EXPECT_FALSE(manager->canHandleURI(foreign));
  // The three deletions answer false when no file system takes the URI, while the calls listed
  // below, createFolder among them, throw.
  EXPECT_FALSE(manager->deleteFile(foreign, false));
  EXPECT_FALSE(manager->deleteFolder(foreign, false));
  EXPECT_FALSE(manager->deleteFolderTree(foreign, true));
  const std::vector<std::function<void()>> refused = {
      [&] { manager->getFileObject(foreign); },
      [&] { manager->getFolderCursor(foreign, String()); },
      [&] { manager->getShellFolderCursor(foreign); },
      [&] { manager->getVolumeOfURI(foreign); },
      [&] { manager->getAvailableSpace(foreign); },
      [&] { manager->getAncestorURIs(foreign); },
      [&] { manager->isVirtualURI(foreign); },
      [&] { manager->getFileInformation(foreign); },
      [&] { manager->createFolder(foreign, false); },
      [&] { manager->isFile(foreign); },
      [&] { manager->getFileSize(foreign); },
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    try {
      refused[i]();
      // Reached when a call returns instead of throwing. The number counts the lambdas from 0, so
      // 0 is getFileObject and 8 is createFolder.
      ADD_FAILURE() << "case " << i << " answered";
    } catch (const CURITypeNotSupportedError& e) {
      EXPECT_NE(wide(e.getDescription()).find(L"other:/a/b.txt"), std::wstring::npos) << i;
    }
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(CFileSystemManagerTest, VolumeIdsGoToTheNewestFileSystemThatOwnsThem) {
  EXPECT_TRUE(manager->ownsVolumeId(String(L"second-x")));
  // No registered name starts this id. Without an owner the question is answered with false,
  // whereas getVolume throws CInvalidVolumeIDError.
  EXPECT_FALSE(manager->ownsVolumeId(String(L"osfs:x")));
  manager->getVolume(String(L"first-x"));
  EXPECT_EQ(log, std::vector<std::string>{"first.getVolume"});
  P<CFakeFileSystem> again = CFakeFileSystem::create("first", "none", &log);
  manager->addFileSystem(again.get());
  log.clear();
  manager->getVolume(String(L"first-x"));
  EXPECT_EQ(log, std::vector<std::string>{"first.getVolume"});
  EXPECT_THROW(manager->getVolume(String(L"osfs:\\\\?\\Volume{1}\\")), CInvalidVolumeIDError);
}

// The elements' texts: a string's own, any other object's toString.
std::vector<std::wstring> texts(const P<IConstEnum>& elements) {
  std::vector<std::wstring> result;
  // Reads the enumeration to its end, so the same one gives nothing on a second pass. The
  // const_cast below is needed because String is built from a non-const IString.
  while (elements->hasMore()) {
    PC<IBase> element = elements->next();
    const IString* text = dynamic_cast<const IString*>(element.get());
    result.push_back(text ? wide(String(const_cast<IString*>(text))) : textOf(*element));
  }
  return result;
}

TEST_F(CFileSystemManagerTest, VolumeIdsAndRootsOfEveryFileSystemOldestFirst) {
  EXPECT_EQ(texts(manager->getVolumeIds(String(L"test"))),
            (std::vector<std::wstring>{L"first-volume", L"second-volume"}));
  EXPECT_EQ(texts(manager->getRootURIs()), (std::vector<std::wstring>{L"first:/", L"second:/"}));
  EXPECT_EQ(manager->getDefaultIconURI(), nullptr);
  EXPECT_EQ(manager->getExtra(String(L"x")), nullptr);

  // A manager without file systems gives empty enumerations rather than null, so a caller can ask
  // hasMore without testing the pointer first.
  P<CFileSystemManager> empty = CFileSystemManager::create();
  P<IConstEnum> none = empty->getVolumeIds(String(String::Null()));
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->hasMore());
  EXPECT_FALSE(empty->getRootURIs()->hasMore());
  EXPECT_FALSE(empty->canHandleURI(uri));
  EXPECT_FALSE(empty->ownsVolumeId(String(L"first-x")));
}

TEST_F(CFileSystemManagerTest, RemovingAFileSystemRemovesItsFirstRegistration) {
  manager->addFileSystem(first.get());  // first, second, first
  manager->removeFileSystem(first.get());
  ASSERT_EQ(manager->getFileSystemCount(), 2);
  EXPECT_EQ(manager->getFileSystemAt(0).get(), static_cast<IFileSystem*>(second.get()));
  EXPECT_EQ(manager->getFileSystemAt(1).get(), static_cast<IFileSystem*>(first.get()));
  log.clear();
  // The list is now second, first, which makes first the newest. Had the removal taken the last
  // entry instead, the list would be first, second and the cursor would come from second.
  manager->getFolderCursor(folderUri, String());
  EXPECT_EQ(log, std::vector<std::string>{"first.getFolderCursor"});
  P<CFakeFileSystem> stranger = CFakeFileSystem::create("stranger", "test", &log);
  log.clear();
  manager->removeFileSystem(stranger.get());
  EXPECT_TRUE(log.empty()) << "a file system that is not registered is not told";
}

// The manager registers itself with its file systems for as long as it has listeners
// of its own, and relays their events newest listener first, naming itself.
TEST_F(CFileSystemManagerTest, VolumeEventsReachTheListenersThroughTheManager) {
  std::vector<std::string> heard;
  P<CRecordingListener> older =
      P<CRecordingListener>::adopt(new CRecordingListener("older", &heard));
  P<CRecordingListener> newer =
      P<CRecordingListener>::adopt(new CRecordingListener("newer", &heard));

  // The first listener makes the manager register with its file systems, newest first. It does so
  // as a frail listener: the manager holds counted references to its file systems, and counted
  // ones back to it would keep both sides alive for good.
  manager->addVolumeListener(PFrail<IFileSystemVolumeListener>(older.get(), false));
  EXPECT_EQ(log, (std::vector<std::string>{"second.addFrailListener", "first.addFrailListener"}));
  EXPECT_EQ(older->getReferenceCount(), 1) << "a frail listener is not kept";
  log.clear();
  manager->addVolumeListener(P<IFileSystemVolumeListener>(newer));
  EXPECT_TRUE(log.empty()) << "the manager is registered once";
  // One reference is the test's, the other the manager's.
  EXPECT_EQ(newer->getReferenceCount(), 2);

  const CURI root(String(L"file:///E:/"));
  // The manager is in the lists of both fakes, so a report from either reaches both listeners.
  // They are told that the manager is the reporter, not the fake that raised the event.
  first->reportVolume(true, root);
  second->reportVolume(false, root);
  EXPECT_EQ(heard,
            (std::vector<std::string>{"newer.added file:///E:/", "older.added file:///E:/",
                                      "newer.removed file:///E:/", "older.removed file:///E:/"}));
  EXPECT_EQ(newer->lastReporter, static_cast<IFileSystem*>(manager.get()));

  P<CFakeFileSystem> third = CFakeFileSystem::create("third", "test", &log);
  // A file system that joins while there are listeners gets the manager registered at once, and
  // the two older ones are not told again.
  manager->addFileSystem(third.get());
  EXPECT_EQ(log, std::vector<std::string>{"third.addFrailListener"});

  log.clear();
  // newer still listens, so the manager stays registered. Removing newer empties its list, and it
  // then leaves the three file systems, newest first.
  manager->removeVolumeListener(older.get());
  EXPECT_TRUE(log.empty());
  manager->removeVolumeListener(newer.get());
  EXPECT_EQ(log, (std::vector<std::string>{"third.removeListener", "second.removeListener",
                                           "first.removeListener"}));
  EXPECT_EQ(newer->getReferenceCount(), 1);
  EXPECT_EQ(first->listenerCount() + second->listenerCount() + third->listenerCount(), 0u);
}

// A listener may remove itself, or another listener, while an event is relayed; one
// that has been removed hears nothing more.
TEST_F(CFileSystemManagerTest, ListenersMayLeaveDuringAnEvent) {
  std::vector<std::string> heard;
  P<CRecordingListener> a = P<CRecordingListener>::adopt(new CRecordingListener("a", &heard));
  P<CRecordingListener> b = P<CRecordingListener>::adopt(new CRecordingListener("b", &heard));
  P<CRecordingListener> c = P<CRecordingListener>::adopt(new CRecordingListener("c", &heard));
  // Added in the order a, b, c, and therefore called in the order c, b, a.
  for (CRecordingListener* listener : {a.get(), b.get(), c.get()}) {
    manager->addVolumeListener(P<IFileSystemVolumeListener>(listener));
  }
  // c, heard first, takes itself and a out; b then takes itself out.
  c->afterEvent = [&] {
    manager->removeVolumeListener(c.get());
    manager->removeVolumeListener(a.get());
  };
  b->afterEvent = [&] { manager->removeVolumeListener(b.get()); };
  const CURI root(String(L"file:///F:/"));
  // a is removed before its turn and hears nothing, while b, still registered, gets the event.
  // When b leaves, the manager has no listener left and unregisters from first while first is
  // still in reportVolume.
  first->reportVolume(true, root);
  EXPECT_EQ(heard, (std::vector<std::string>{"c.added file:///F:/", "b.added file:///F:/"}));
  heard.clear();
  first->reportVolume(true, root);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(first->listenerCount(), 0u) << "the last one out unregisters the manager";
}

TEST_F(CFileSystemManagerTest, AManagerThatGoesUnregistersFromItsFileSystems) {
  P<CRecordingListener> listener = P<CRecordingListener>::adopt(new CRecordingListener("l", &log));
  manager->addVolumeListener(PFrail<IFileSystemVolumeListener>(listener.get(), false));
  ASSERT_EQ(first->listenerCount(), 1u);
  // Drops the only reference, so the destructor runs here. The fixture still holds both fakes,
  // whose lists can then be examined; an entry left behind would point to a destroyed manager.
  manager.reset();
  EXPECT_EQ(first->listenerCount(), 0u);
  EXPECT_EQ(second->listenerCount(), 0u);
}

// isFile and isFolder ask only what the URI's form allows, and a missing object (the
// Windows file system's not-found error) is no error for them.
TEST_F(CFileSystemManagerTest, FileAndFolderQueriesFollowTheURIsForm) {
  // Served by second, the newest, because that is where lookups go. The object for "test:/a" is a
  // folder under a URI without the final slash, so form and object disagree there.
  second->serve(L"test:/a/b.txt", P<IFileObject>::adopt(new CFakeFileObject(0, 12, 0, 0, 0)));
  second->serve(L"test:/a/", P<IFileObject>::adopt(new CFakeFileObject(1, 0, 0, 0, 0)));
  second->serve(L"test:/a", P<IFileObject>::adopt(new CFakeFileObject(1, 0, 0, 0, 0)));
  const CURI folderWithoutSlash(String(L"test:/a"));
  const CURI missing(String(L"test:/missing.txt"));
  const CURI empty;

  EXPECT_TRUE(manager->isFile(uri));
  EXPECT_FALSE(manager->isFile(missing));
  EXPECT_FALSE(manager->isFile(folderWithoutSlash)) << "a folder object";
  EXPECT_FALSE(manager->isFile(empty));
  log.clear();
  EXPECT_FALSE(manager->isFile(folderUri));
  EXPECT_FALSE(manager->isFolder(uri));
  EXPECT_FALSE(manager->isFolder(folderWithoutSlash));
  EXPECT_TRUE(log.empty()) << "no lookup for a URI of the wrong form";
  EXPECT_TRUE(manager->isFolder(folderUri));
  EXPECT_FALSE(manager->isFolder(CURI(String(L"test:/missing/"))));

  EXPECT_EQ(manager->getFileSize(uri), 12);
  // isFile answers false for these four URIs, but getFileSize has no such answer to give and
  // throws, even for the folder that exists.
  const std::vector<const IURI*> notFiles = {&folderUri, &folderWithoutSlash, &missing, &empty};
  for (const IURI* each : notFiles) {
    EXPECT_THROW(manager->getFileSize(*each), CFileNotFoundError) << textOf(*each);
  }
}

TEST_F(CFileSystemManagerTest, FileTimesAreTheObjectsInMilliseconds) {
  // The microseconds are divided by 1000: 1999 gives 1, and -2500 gives -2, where rounding down
  // would give -3.
  second->serve(L"test:/a/b.txt",
                P<IFileObject>::adopt(new CFakeFileObject(0, 0, 1999, -1, -2500)));
  second->serve(L"test:/a", P<IFileObject>::adopt(new CFakeFileObject(1, 0, 5000, 6000, 7000)));
  P<IFileTimes> times = manager->getFileTimes(uri);
  EXPECT_EQ(times->getCreationTime(), 1);
  EXPECT_EQ(times->getLastAccessTime(), 0) << "no time (-1) becomes 0";
  EXPECT_EQ(times->getLastWriteTime(), -2) << "truncated toward zero";
  EXPECT_EQ(manager->getFileTimes(CURI(String(L"test:/a")))->getLastWriteTime(), 7) << "a folder";
  // The folder is served as "test:/a"; nothing is served under "test:/a/", which is a different
  // text.
  EXPECT_THROW(manager->getFileTimes(folderUri), CFileNotFoundError);
  EXPECT_THROW(manager->getFileTimes(CURI()), CFileNotFoundError);
  EXPECT_THROW(manager->getFileTimes(CURI(String(L"test:/missing"))), CFileNotFoundError);
}

// A file system that removes itself while it answers stays alive until its answer is
// given; the list it was found in is not the one it changes.
TEST_F(CFileSystemManagerTest, AFileSystemMayRemoveItselfDuringACall) {
  testsupport::LifeCounter lives;
  CFakeFileSystem* leaving = nullptr;
  {
    // This reference ends with the block. From then on the manager's is the only one, and the bare
    // pointer leaving is valid just as long as the file system is registered.
    P<CFakeFileSystem> made = CFakeFileSystem::create("leaving", "test", &log, &lives);
    leaving = made.get();
    manager->addFileSystem(leaving);
  }
  leaving->serve(L"test:/a/b.txt", P<IFileObject>::adopt(new CFakeFileObject(0, 3, 0, 0, 0)));
  // Runs inside getFileObject and makes the manager's list give up its reference in mid-call. The
  // manager therefore has to hold another one until the call returns.
  leaving->onGetFileObject = [&] { manager->removeFileSystem(leaving); };
  const int deathsBefore = CFakeFileSystem::callsAfterDeath;
  EXPECT_EQ(manager->getFileObject(uri)->getSize(), 3);
  EXPECT_EQ(CFakeFileSystem::callsAfterDeath, deathsBefore);
  // Nothing refers to the file system once the call is over, so it is destroyed by now and not
  // only when the manager goes.
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(manager->getFileSystemCount(), 2);
}

// Calls run while other threads add and remove file systems: every call is answered by
// a living file system, and every file system that leaves is destroyed.
TEST_F(CFileSystemManagerTest, FileSystemsComeAndGoWhileCallsRun) {
  testsupport::LifeCounter lives;
  second->serve(L"test:/a/b.txt", P<IFileObject>::adopt(new CFakeFileObject(0, 5, 0, 0, 0)));
  const int deathsBefore = CFakeFileSystem::callsAfterDeath;
  std::atomic<bool> stop{false};
  std::atomic<int> wrongAnswers{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 300; ++round) {
        // Gets no log and serves no object: a lookup that meets it ends in the not-found error
        // caught below.
        P<CFakeFileSystem> passing = CFakeFileSystem::create("passing", "test", nullptr, &lives);
        manager->addFileSystem(passing.get());
        manager->removeFileSystem(passing.get());
      }
    });
  }
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      while (!stop) {
        try {
          if (manager->getFileObject(uri)->getSize() != 5) ++wrongAnswers;
        } catch (const CFileNotFoundError&) {
          // A passing file system that was newest at the moment serves nothing.
        }
        // Deletions go to the oldest entry. That is first, which stays registered throughout, so
        // false would be wrong at any moment.
        if (!manager->deleteFile(uri, false)) ++wrongAnswers;
      }
    });
  }
  // The adding threads are joined first because the reading ones loop until stop is set; waiting
  // for those first would never end.
  threads[0].join();
  threads[1].join();
  stop = true;
  threads[2].join();
  threads[3].join();
  EXPECT_EQ(wrongAnswers, 0);
  EXPECT_EQ(CFakeFileSystem::callsAfterDeath, deathsBefore);
  // Two threads with 300 rounds each make 600. None may be left alive, which shows that no list or
  // call still holds a file system that was removed.
  EXPECT_EQ(lives.constructed(), 600);
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_EQ(manager->getFileSystemCount(), 2);
}

TEST(CFileSystemManagerCreatorTest, AnAddedFileSystemIsKeptByTheManager) {
  P<CFileSystemManager> manager = CFileSystemManager::create();
  // A bare pointer, usable after the block only because the manager's entries keep the object.
  win32::CFileSystem* raw = nullptr;
  {
    P<win32::CFileSystem> fileSystem = win32::CFileSystem::create();
    raw = fileSystem.get();
    manager->addFileSystem(fileSystem.get());
    EXPECT_EQ(fileSystem->getReferenceCount(), 2);
    manager->addFileSystem(fileSystem.get());  // a second entry, a second reference
    EXPECT_EQ(fileSystem->getReferenceCount(), 3);
  }
  // The caller's reference is gone; the manager's two keep the file system.
  EXPECT_EQ(raw->getReferenceCount(), 2);
}

// The creator behind getFileSystemManager hands the new manager one Windows file
// system, which only the manager keeps.
TEST(CFileSystemManagerCreatorTest, TheCreatorRegistersOneWindowsFileSystem) {
  P<IFileSystemManager> made = createFileSystemManager();
  auto* manager = dynamic_cast<CFileSystemManager*>(made.get());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->getReferenceCount(), 1);
  ASSERT_EQ(manager->getFileSystemCount(), 1);
  P<IFileSystem> registered = manager->getFileSystemAt(0);
  auto* windows = dynamic_cast<win32::CFileSystem*>(registered.get());
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->getReferenceCount(), 2) << "the manager's and ours";
  // An index outside the list gives null and no error. With one entry, 1 and -1 are the nearest
  // such indexes.
  EXPECT_EQ(manager->getFileSystemAt(1).get(), nullptr);
  EXPECT_EQ(manager->getFileSystemAt(-1).get(), nullptr);

  // The accessor's singleton is made by this creator.
  auto* kept = dynamic_cast<CFileSystemManager*>(getFileSystemManager().get());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->getFileSystemCount(), 1);
  EXPECT_NE(dynamic_cast<win32::CFileSystem*>(kept->getFileSystemAt(0).get()), nullptr);
}

// The global manager on real files: the Windows file system answers "file" URIs.
TEST(CFileSystemManagerCreatorTest, TheGlobalManagerAnswersForRealFiles) {
  testsupport::TempFolder folder;
  // The name holds a space, a # and a %. In a URI a bare # would start a fragment and a % an
  // escape, so the file is found only if the path survives the way into a URI and back.
  const std::wstring file = folder.path() + L"\\a b #%.txt";
  // Share mode 0 keeps others from opening the file while this handle is open, so it is closed
  // before the manager is asked.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(handle, "0123456789", 10, &written, nullptr);
  CloseHandle(handle);
  IFileSystemManager& files = *getFileSystemManager();
  P<IURI> fileUri = nativePathToURI(String::copyOf(file.c_str()));
  // The backslash at the end is what makes this a folder URI; the next one names the same folder
  // without it.
  P<IURI> folderUri = nativePathToURI(String::copyOf((folder.path() + L"\\").c_str()));
  P<IURI> folderWithoutSlash = nativePathToURI(String::copyOf(folder.path().c_str()));

  EXPECT_TRUE(files.isFile(*fileUri));
  EXPECT_EQ(files.getFileSize(*fileUri), 10);
  EXPECT_TRUE(files.isFolder(*folderUri));
  EXPECT_FALSE(files.isFolder(*folderWithoutSlash))
      << "the folder exists, the URI is no folder URI";
  EXPECT_FALSE(files.isFile(*folderUri));
  EXPECT_THROW(files.getFileSize(*folderWithoutSlash), CFileNotFoundError);
  EXPECT_FALSE(files.isFile(*nativePathToURI(String::copyOf((file + L".missing").c_str()))));
  EXPECT_FALSE(files.isVirtualURI(*fileUri));
  EXPECT_TRUE(files.isVirtualURI(CURI(String(L"shellid:/"))));
  EXPECT_GT(files.getFileTimes(*fileUri)->getLastWriteTime(), 0);
}

}  // namespace
}  // namespace ovra
