/*
 * Checks the icon factory against real Windows icons, icon files written for the occasion and
 * pixel data packed by hand. A test builds a URI, from text or through one of the make functions,
 * hands it to loadIcon and looks at the size, pixels or handle of the icon that comes back.
 * Expected refusals mostly go through failureOf, which turns the thrown error into text that can
 * be compared. The tests on ownership depend on the order in which URIs and icons are released,
 * because they ask Windows after a release whether the handle still lives.
 */
#include "win32/filesystem/CIconFactory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CParseError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/win32/WindowsVersion.h"
#include "streams/base64/Base64.h"
#include "streams/uri/CURI.h"
#include "tests/support/IconFixtures.h"
#include "tests/support/LocalizerGuard.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLibrary.h"
#include "win32/filesystem/icons/IconURIs.h"
#include "win32/filesystem/icons/IWin32Icon.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;

using Bytes = std::vector<unsigned char>;

CURI uriOf(const std::wstring& text) {
  return CURI(testsupport::stringOf(text));
}

// The path comes back without a closing backslash, so callers put one before the file name.
std::wstring systemFolder() {
  wchar_t path[MAX_PATH];
  GetSystemDirectoryW(path, MAX_PATH);
  return path;
}

// "winModRes" of an icon resource ID of shell32.dll.
std::wstring shell32Resource(int id) {
  const auto module = reinterpret_cast<uintptr_t>(GetModuleHandleW(L"shell32.dll"));
  return L"winModRes://" + std::to_wstring(module) + L"/*" + std::to_wstring(id);
}

// The handle dies with the icon object, so a caller that wants to use it must keep the icon.
HICON handleOf(const P<IIcon>& icon) {
  return castChecked<IWin32Icon>(icon.get())->getHandle();
}

// The text of a load failure, or "" when the URI loads.
std::string failureOf(IIconFactory& factory, const IURI& uri) {
  try {
    // The loaded icon is dropped at once; only success or failure counts here. An exception that
    // is no CError passes through and fails the test.
    factory.loadIcon(uri);
    return "";
  } catch (const CError& e) {
    return testsupport::utf8(String(e.getDescription()));
  }
}

class CIconFactoryTest : public testing::Test {
protected:
  // GoogleTest constructs a new fixture object for each test, so no test sees a factory that
  // another one has used.
  P<CIconFactory> factory = CIconFactory::create();
};

TEST_F(CIconFactoryTest, StandardIconURIs) {
  const bool vista = isWindowsVersionAtLeast(6, 0, kNever, kNever);
  // Each row holds the URI text expected below Windows 6.0 and the one expected from 6.0 on. Only
  // one column is checked in a run, depending on the system the test runs on.
  struct Case {
    int kind;
    const wchar_t* before;
    const wchar_t* since;
  };
  // Kinds 1, 2 and 7 move to imageres.dll from 6.0 on, the others are the same in both columns.
  // Kinds 13 and -1 share one answer, "shell32" without its extension.
  const Case cases[] = {
      {0, L"winresicon:shell32.dll,-1", L"winresicon:shell32.dll,-1"},
      {1, L"winresicon:shell32.dll,-2", L"winresicon:imageres.dll,-2"},
      {2, L"winresicon:shell32.dll,-3", L"winresicon:imageres.dll,-15"},
      {7, L"winresicon:shell32.dll,-44", L"winresicon:imageres.dll,-1024"},
      {8, L"winresicon:shell32.dll,-242", L"winresicon:shell32.dll,-242"},
      {12, L"winresicon:explorer.exe,-101", L"winresicon:explorer.exe,-101"},
      {13, L"winresicon:shell32,-1", L"winresicon:shell32,-1"},
      {-1, L"winresicon:shell32,-1", L"winresicon:shell32,-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(textOf(*factory->getStandardIconURI(c.kind)), vista ? c.since : c.before);
  }
  // The file types manager takes the path: the module, a comma and the index.
  EXPECT_EQ(testsupport::wide(factory->getStandardIconURI(1)->getPath()),
            vista ? L"imageres.dll,-2" : L"shell32.dll,-2");
}

TEST_F(CIconFactoryTest, SystemImageListEntries) {
  P<IIcon> icon = factory->loadIcon(*makeSystemIconURI(0));
  EXPECT_EQ(icon->getSize().width, GetSystemMetrics(SM_CXSMICON));
  // An index far past the end of the list must fail with the plain message that quotes the URI,
  // not give an icon without a handle.
  EXPECT_EQ(failureOf(*factory, uriOf(L"winsysicon:100000")),
            "Error loading icon 'winsysicon:100000'.");
  // Text that is no number fails earlier, while the index is parsed, and is told apart by its
  // type: CParseError.
  EXPECT_THROW(factory->loadIcon(uriOf(L"winsysicon:first")), CParseError);

  testsupport::LocalizerGuard localizer;
  // The message is looked up by this key when the load fails, and %URI% is replaced by the text of
  // the URI, so a factory that already exists picks up the new wording.
  getStringLocalizer()->set(String("ovra.gui.win32.CIconFactory.loadIcon"),
                            String("Kein Symbol: %URI%"));
  EXPECT_EQ(failureOf(*factory, uriOf(L"winsysicon:-7")), "Kein Symbol: winsysicon:-7");
}

TEST_F(CIconFactoryTest, IconFilesWithAndWithoutIndex) {
  testsupport::TempFolder folder;
  // The blank in the name is a character that a URI has to escape, so the path must survive being
  // escaped and turned back.
  const std::wstring ico = folder.path() + L"\\a b.ico";
  // The two sizes have different colours, which shows the image that was picked. The 16 pixel one
  // gives 0x00FF00 in the low 24 bits below; the 32 pixel one, scaled down, would give 0x0000FF.
  testsupport::writeIconFile(ico, {{32, 0xFF0000FFu}, {16, 0xFF00FF00u}});
  const String icoPath = testsupport::stringOf(ico);

  // The file itself, at the small icon size: no index, or -1.
  for (const P<IURI>& uri :
       {makeIconFileURI(icoPath, -1),
        P<IURI>::adopt(new CURI(String(L"iconfile"), nativePathToURIViaSystem(icoPath)->getPath(),
                                String(String::Null()), String(String::Null()),
                                String(String::Null()), String(String::Null()),
                                String(String::Null())))}) {
    SCOPED_TRACE(testsupport::utf8(textOf(*uri).c_str()));
    P<IIcon> icon = factory->loadIcon(*uri);
    const std::vector<uint32_t> pixels = testsupport::pixelsOf(handleOf(icon));
    // Fatal, because pixels[0] is read next. The 256 pixels hold where the small icon size is 16
    // by 16.
    ASSERT_EQ(pixels.size(), 16u * 16u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u);
  }
  // Any other index picks the icon of that index out of a module or icon file.
  const String shell32 = testsupport::stringOf(systemFolder() + L"\\shell32.dll");
  EXPECT_EQ(factory->loadIcon(*makeIconFileURI(shell32, 3))->getSize().width,
            GetSystemMetrics(SM_CXSMICON));
  // Index 0 goes the way of the modules, and an icon file has to work there too.
  EXPECT_EQ(factory->loadIcon(*makeIconFileURI(icoPath, 0))->getSize().width,
            GetSystemMetrics(SM_CXSMICON));
  // An index past the end is an error and does not fall back to another icon.
  EXPECT_NE(failureOf(*factory, *makeIconFileURI(icoPath, 5)), "");
  EXPECT_NE(failureOf(*factory, *makeIconFileURI(shell32, 100000)), "");
  // The index travels in the last part of the URI, behind the "#" when written as text. A word
  // there is refused, unlike in a "winresicon" URI, where it means the first icon.
  const CURI notANumber(String(L"iconfile"), nativePathToURIViaSystem(shell32)->getPath(),
                        String(String::Null()), String(String::Null()), String(String::Null()),
                        String(String::Null()), String(L"third"));
  EXPECT_NE(failureOf(*factory, notANumber), "");
  // Without a path there is nothing to open, with or without an index, and the message quotes the
  // URI as it was given.
  EXPECT_EQ(failureOf(*factory, uriOf(L"iconfile:")), "Error loading icon 'iconfile:'.");
  EXPECT_EQ(failureOf(*factory, uriOf(L"iconfile:#2")), "Error loading icon 'iconfile:#2'.");
  const String missing = testsupport::stringOf(folder.path() + L"\\no.ico");
  EXPECT_NE(failureOf(*factory, *makeIconFileURI(missing, -1)), "");
}

TEST_F(CIconFactoryTest, ModuleIconsByPathOrName) {
  // A bare module name is enough for this scheme; no folder has to be given.
  EXPECT_EQ(factory->loadIcon(uriOf(L"winresicon:shell32.dll,-4"))->getSize().width,
            GetSystemMetrics(SM_CXSMICON));
  // The form that file types report: the path of a file URI, the comma and the index.
  P<IURI> file = nativePathToURIViaSystem(testsupport::stringOf(systemFolder() + L"\\shell32.dll"));
  const CURI byPath(String(L"winresicon"), file->getPath() + L",-4", String(String::Null()),
                    String(String::Null()), String(String::Null()), String(String::Null()),
                    String(String::Null()));
  EXPECT_EQ(failureOf(*factory, byPath), "");
  // An index that is no number is the first icon.
  EXPECT_EQ(failureOf(*factory, uriOf(L"winresicon:shell32.dll,first")), "");
  // Failures of this scheme have a wording of their own, again with the whole URI in it.
  EXPECT_EQ(failureOf(*factory, uriOf(L"winresicon:")),
            "CIconFactory::loadIcon: ResourceIcon with URI: winresicon: could not be loaded");
  EXPECT_EQ(failureOf(*factory, uriOf(L"winresicon:no-such-module.dll,-2")),
            "CIconFactory::loadIcon: ResourceIcon with URI: winresicon:no-such-module.dll,-2 "
            "could not be loaded");
}

TEST_F(CIconFactoryTest, ModulesNamedByPathAreReadAsData) {
  // The probe is a library whose code sets an environment variable when it runs, so a load that
  // executes it leaves a trace.
  const std::wstring probe = testsupport::besideTestProgram(L"icon_module_probe.dll");
  const String probePath = testsupport::stringOf(probe);
  const P<IURI> file = nativePathToURIViaSystem(probePath);
  const CURI byPath(String(L"winresicon"), file->getPath() + L",0", String(String::Null()),
                    String(String::Null()), String(String::Null()), String(String::Null()),
                    String(String::Null()));
  // The probe has no icons; what matters is that its code never ran.
  EXPECT_NE(failureOf(*factory, byPath), "");
  EXPECT_NE(failureOf(*factory, *makeIconFileURI(probePath, 0)), "");
  EXPECT_NE(failureOf(*factory, *makeIconFileURI(probePath, -1)), "");
  // A module that is mapped as data does not show up under GetModuleHandleW; one loaded as code
  // and not freed would.
  EXPECT_EQ(GetModuleHandleW(probe.c_str()), nullptr);
  // With no buffer the call returns the size needed, so 0 means that the variable does not exist.
  // This has to be asked before the probe is loaded as code below.
  EXPECT_EQ(GetEnvironmentVariableW(L"QBVN_ICON_PROBE_RAN", nullptr, 0), 0u);

  // The probe does tell: loaded as code, it runs.
  HMODULE loaded = LoadLibraryW(probe.c_str());
  ASSERT_NE(loaded, nullptr);
  // Without this counter-check the test above would also pass with a probe that never sets the
  // variable.
  EXPECT_NE(GetEnvironmentVariableW(L"QBVN_ICON_PROBE_RAN", nullptr, 0), 0u);
  FreeLibrary(loaded);
  // The environment belongs to the whole process, so a second run of this test in it would
  // otherwise find the variable set.
  SetEnvironmentVariableW(L"QBVN_ICON_PROBE_RAN", nullptr);
}

TEST_F(CIconFactoryTest, SharedResourcesBecomePrivateIcons) {
  // Windows can hand out one shared handle for repeated loads of a resource. Two icon objects that
  // each destroy their handle must not get the same one.
  const CURI uri = uriOf(shell32Resource(3));
  P<IIcon> first = factory->loadIcon(uri);
  P<IIcon> second = factory->loadIcon(uri);
  HICON kept = handleOf(second);
  EXPECT_NE(handleOf(first), kept);
  // Releasing the first icon destroys its handle. If the second held the same one, the next check
  // would find it dead.
  first = nullptr;
  EXPECT_TRUE(testsupport::isIcon(kept));
  EXPECT_EQ(second->getSize().width, GetSystemMetrics(SM_CXSMICON));
}

TEST_F(CIconFactoryTest, HandleURIsMoveTheirHandleIntoTheIcon) {
  // The icon from LoadIconW is shared and must not be destroyed, so the test works on a copy that
  // can be.
  HICON handle = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  P<IURI> uri = makeIconHandleURI(handle);
  P<IIcon> icon = factory->loadIcon(*uri);
  // The same handle comes back: it is moved, not copied.
  EXPECT_EQ(handleOf(icon), handle);
  // The URI goes first. Had it kept ownership after the load, the handle would die here and leave
  // the icon with a dead one.
  uri = nullptr;
  EXPECT_TRUE(testsupport::isIcon(handle));
  icon = nullptr;
  EXPECT_FALSE(testsupport::isIcon(handle));

  // A handle named by a text stays its owner's.
  HICON foreign = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  const std::wstring number = std::to_wstring(reinterpret_cast<uintptr_t>(foreign));
  const CURI byNumber = uriOf(L"winHandle:/" + number);
  icon = factory->loadIcon(byNumber);
  // This URI carries only a number and owns nothing, so the icon has to work on a copy and leave
  // the original alone.
  EXPECT_NE(handleOf(icon), foreign);
  icon = nullptr;
  EXPECT_TRUE(testsupport::isIcon(foreign));
  DestroyIcon(foreign);
  // The number now names a destroyed icon, and the load must report that.
  EXPECT_NE(failureOf(*factory, byNumber), "");
}

// A 16 x 16 image whose every pixel tells its place.
std::vector<uint32_t> patternImage(int side) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < side; ++y) {
    // The pixel at x = 3, y = 5 is 0xFF030506: opaque, then x, y and 3 ^ 5 = 6. Swapped rows,
    // columns or channels therefore show up. The scheme holds for sides up to 256, beyond which y
    // runs into the bits of x.
    for (int x = 0; x < side; ++x) pixels.push_back(0xFF000000u | (x << 16) | (y << 8) | (x ^ y));
  }
  return pixels;
}

TEST_F(CIconFactoryTest, PackedPixelsRoundTrip) {
  const std::vector<uint32_t> image = patternImage(16);
  // The arguments are the pixels, the bytes from one row to the next and the number of rows; 64
  // bytes at 4 a pixel make a width of 16.
  const P<IURI> uri = factory->makeEmbeddedIconURI(image.data(), 64, 16);
  EXPECT_EQ(testsupport::wide(uri->getScheme()), L"embeddedresourceicon");
  unsigned char* data = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(decodeBase64(data, length, testsupport::utf8(uri->getSchemeSpecificPart()).c_str()));
  // Two 32-bit numbers, width and height, come before 16 * 16 * 4 = 1024 bytes of pixels.
  ASSERT_EQ(length, 8 + 1024);
  uint32_t header[2];
  std::memcpy(header, data, 8);
  EXPECT_EQ(header[0], 16u);
  EXPECT_EQ(header[1], 16u);
  EXPECT_EQ(std::memcmp(data + 8, image.data(), 1024), 0);
  // The decoder hands over a buffer that its caller releases with free.
  std::free(data);

  // The text form loads as well as the object.
  const P<IURI> parsed = P<IURI>::adopt(new CURI(testsupport::stringOf(textOf(*uri))));
  for (const P<IURI>& loaded : {uri, parsed}) {
    P<IIcon> icon = factory->loadIcon(*loaded);
    EXPECT_EQ(icon->getSize().width, 16);
    EXPECT_EQ(icon->getSize().height, 16);
    // The whole image is compared, alpha included.
    EXPECT_EQ(testsupport::pixelsOf(handleOf(icon)), image);
  }
}

TEST_F(CIconFactoryTest, PackedRowsLeaveTheirPaddingBehind) {
  // Rows 66 bytes apart: 16 pixels and 2 bytes of padding each.
  const std::vector<uint32_t> image = patternImage(16);
  // The filler 0xEE differs from the pattern, so padding taken for pixels would shift and spoil
  // the rows after it.
  Bytes padded(66 * 16, 0xEE);
  // Row 2, for example, starts at byte 132 of the padded buffer and at pixel 32 of the image.
  for (int row = 0; row < 16; ++row) std::memcpy(&padded[66 * row], &image[16 * row], 64);
  P<IIcon> icon = factory->loadIcon(*factory->makeEmbeddedIconURI(padded.data(), 66, 16));
  EXPECT_EQ(testsupport::pixelsOf(handleOf(icon)), image);

  // Rows listed from the bottom up through a negative distance are no width.
  EXPECT_THROW(factory->makeEmbeddedIconURI(&padded[66 * 15], -66, 16), CInvalidArgError);
  // Three bytes hold no whole pixel, which would be a width of 0.
  EXPECT_THROW(factory->makeEmbeddedIconURI(padded.data(), 3, 16), CInvalidArgError);
  EXPECT_THROW(factory->makeEmbeddedIconURI(padded.data(), 64, 0), CInvalidArgError);
  // The width is 4097 pixels, one over the limit. The buffer has only 66 * 16 = 1056 bytes, so the
  // check has to come before any pixel is read.
  EXPECT_THROW(factory->makeEmbeddedIconURI(padded.data(), 4 * 4097, 1), CInvalidArgError);
  EXPECT_THROW(factory->makeEmbeddedIconURI(nullptr, 64, 16), CInvalidArgError);
}

// An "embeddedresourceicon" URI of the header and so many bytes of pixels.
CURI packed(uint32_t width, int32_t height, size_t pixelBytes) {
  // The pixel bytes are only filler; the cases below are about the header and the length.
  Bytes data(8 + pixelBytes, 0x7F);
  std::memcpy(&data[0], &width, 4);
  std::memcpy(&data[4], &height, 4);
  char* text = encodeBase64(data.data(), static_cast<int32_t>(data.size()));
  // The encoded text is the caller's to free, so the string needs its own copy before that.
  CURI uri(String("embeddedresourceicon:") + String::copyOf(text));
  std::free(text);
  return uri;
}

TEST_F(CIconFactoryTest, PackedHeadersThatDoNotMatchTheirPixelsAreRefused) {
  struct Case {
    const char* name;
    CURI uri;
  };
  // The wrapping cases carry just the bytes that 32-bit arithmetic would ask for. 0x40000000 * 1 *
  // 4 is 2^32 and wraps to 0; 0x80000010 * 4 is 0x200000040 and wraps to 64. A size computed in 32
  // bits would accept them and then read far past the data. The last case has the right length, so
  // only the width limit can refuse it.
  const Case cases[] = {
      {"no data", uriOf(L"embeddedresourceicon:")},
      {"half a header", CURI(String("embeddedresourceicon:EAAAAA"))},
      {"header only", packed(16, 16, 0)},
      {"one byte short", packed(16, 16, 1023)},
      {"one byte over", packed(16, 16, 1025)},
      {"zero width", packed(0, 16, 0)},
      {"zero height", packed(16, 0, 0)},
      {"negative height", packed(16, -16, 1024)},
      {"height past 32 bits", packed(16, INT32_MIN, 0)},
      {"size wrapping 32 bits", packed(0x40000000u, 1, 0)},
      {"size wrapping 32 bits twice", packed(0x10000u, 0x10000, 0)},
      {"width past the signed range", packed(0x80000010u, 1, 64)},
      {"too wide", packed(4097, 1, 4097 * 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // rfind with position 0 tests for a prefix, because the rest of the message is the data of
    // each case.
    EXPECT_EQ(failureOf(*factory, c.uri).rfind("Error loading icon 'embeddedresourceicon:", 0), 0u);
  }
  // The largest width allowed does load, so the refusal of 4097 is due to the limit and not to the
  // way packed builds its URI.
  EXPECT_EQ(factory->loadIcon(packed(4096, 1, 4096 * 4))->getSize().width, 4096);
}

TEST_F(CIconFactoryTest, LoadsReleaseWhatTheyMake) {
  testsupport::TempFolder folder;
  const std::wstring ico = folder.path() + L"\\a.ico";
  testsupport::writeIconFile(ico, {{16, 0xFF00FF00u}});
  const std::vector<uint32_t> image = patternImage(16);
  const std::vector<P<IURI>> uris = {
      makeSystemIconURI(0),
      makeIconFileURI(testsupport::stringOf(ico), -1),
      makeIconFileURI(testsupport::stringOf(systemFolder() + L"\\shell32.dll"), 3),
      P<IURI>::adopt(new CURI(String(L"winresicon:shell32.dll,-4"))),
      factory->makeEmbeddedIconURI(image.data(), 64, 16),
      P<IURI>::adopt(new CURI(uriOf(shell32Resource(3)))),
      nativePathToURIViaSystem(testsupport::stringOf(ico)),
      P<IURI>::adopt(new CURI(String(L"embeddedresourceicon:AAAA"))),  // refused
  };
  // Every icon handle is gone with its icon object, and so is every bitmap made.
  std::vector<HICON> handles;
  auto round = [&] {
    for (const P<IURI>& uri : uris) {
      try {
        P<IIcon> icon = factory->loadIcon(*uri);
        // The size is asked for so that anything it creates on the way is part of the count too.
        icon->getSize();
        // The icon is gone at the end of this block; its handle is kept only as a value to ask
        // about later.
        handles.push_back(handleOf(icon));
      } catch (const CError&) {
      }
    }
    HICON copy = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
    // The icon takes the copy over, so the test must not destroy it.
    P<IIcon> moved = factory->loadIcon(*makeIconHandleURI(copy));
    handles.push_back(handleOf(moved));
  };
  // The first round is not measured: whatever Windows or the factory creates once and keeps is
  // then already in the count. A leak of one object a round would add 50 to it.
  round();
  const int gdi = testsupport::liveGdiObjects();
  for (int i = 0; i < 50; ++i) round();
  EXPECT_EQ(testsupport::liveGdiObjects(), gdi);
  // Seven of the eight URIs load and the moved handle is the eighth, so 51 rounds give 408
  // handles.
  EXPECT_EQ(handles.size(), 51 * uris.size());  // one URI refused, one handle moved a round
  // Asked only after the last round, since Windows may give the value of a destroyed handle to a
  // later icon.
  for (HICON handle : handles) EXPECT_FALSE(testsupport::isIcon(handle));
}

TEST(IconFactoryServiceTest, TheGlobalFactoryIsAWindowsIconFactory) {
  EXPECT_NE(dynamic_cast<CIconFactory*>(getIconFactory().get()), nullptr);
  // Repeated calls return the same object, not a new factory each time.
  EXPECT_EQ(getIconFactory().get(), getIconFactory().get());
}

}  // namespace
}  // namespace ovra::win32
