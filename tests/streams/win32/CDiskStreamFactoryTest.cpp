/*
 * Checks that the disk stream factory picks the right stream class, passes the open parameters on
 * and tells URIs it serves from those it does not. Tests that concern every way of opening loop
 * over factoryForms(), which lets one call with the same arguments stand for each form. The try
 * forms differ from the open forms only in how they answer a scheme that is not served: null in
 * place of an error.
 */
#include "streams/win32/CDiskStreamFactory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/object/Cast.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskIOStream.h"
#include "streams/win32/CDiskOutStream.h"
#include "tests/support/Files.h"
#include "tests/support/StreamFactoryForms.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using testsupport::FactoryForm;
using testsupport::factoryForms;

class CDiskStreamFactoryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testsupport::writeFile(path, "0123456789")); }

  // Must be declared before `path`, whose initializer uses it: members are initialized in the
  // order of declaration. SetUp runs after that and writes the ten bytes.
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\served.bin";
  P<CDiskStreamFactory> factory = CDiskStreamFactory::create();
};

TEST_F(CDiskStreamFactoryTest, EachKindMakesANewStreamOfItsDirectionsClass) {
  const P<IURI> uri = testsupport::uriOf(path);
  for (const FactoryForm& form : factoryForms()) {
    SCOPED_TRACE(form.name);
    P<IStreamBase> stream = form.call(*factory, *uri, CDiskIOStream::kShareReadWrite,
                                      CDiskIOStream::kOpenExisting, false);
    ASSERT_NE(stream, nullptr);
    // Just one of the three casts may succeed for a form, so an input or output stream must not
    // also pass as a CDiskIOStream.
    EXPECT_EQ(cast<CDiskInStream>(stream.get()) != nullptr, form.direction == FactoryForm::kIn);
    EXPECT_EQ(cast<CDiskOutStream>(stream.get()) != nullptr, form.direction == FactoryForm::kOut);
    EXPECT_EQ(cast<CDiskIOStream>(stream.get()) != nullptr, form.direction == FactoryForm::kIO);
    EXPECT_EQ(stream->getSize(), 10);
    // Opened while the first stream is still alive, which works because both share reading and
    // writing.
    P<IStreamBase> again = form.call(*factory, *uri, CDiskIOStream::kShareReadWrite,
                                     CDiskIOStream::kOpenExisting, false);
    EXPECT_NE(again.get(), stream.get()) << "a new stream at each call";
  }
  // The input-output streams may read and write.
  P<ISeekableIOStream> io =
      factory->openSeekableIOStream(*uri, 0, CDiskIOStream::kOpenExisting, false);
  // "ab" goes in at 10 and 11, after the ten digits, so three bytes from position 9 are "9ab".
  // This needs both directions on one handle.
  io->seekFromEnd(0);
  io->write("ab", 2);
  io->seekFromStart(9);
  char bytes[3];
  io->read(bytes, 3);
  EXPECT_EQ(std::string(bytes, 3), "9ab");
}

TEST_F(CDiskStreamFactoryTest, TheOpenParametersReachTheStream) {
  const P<IURI> uri = testsupport::uriOf(path);
  {
    P<IInStream> unshared = factory->openInStream(*uri, CDiskIOStream::kShareNone);
    // This open shares everything, so the refusal comes from kShareNone having reached the first
    // stream. The block ends that stream before the file is opened again.
    EXPECT_THROW(factory->openInStream(*uri, CDiskIOStream::kShareReadWrite), CError);
  }
  P<IOutStream> emptied = factory->openOutStream(*uri, 0, CDiskIOStream::kCreateAlways, true);
  EXPECT_EQ(emptied->getSize(), 0);
  emptied.reset();
  EXPECT_FALSE(testsupport::exists(path)) << "deleteOnClose reached the stream";
  // No share mode has the value 7. The scheme is served, so even a try form raises here and does
  // not return null.
  EXPECT_THROW(factory->tryOpenIOStream(*uri, 7, CDiskIOStream::kOpenAlways, false),
               CInvalidArgError);
}

TEST_F(CDiskStreamFactoryTest, FileURIsAndURIsWithoutASchemeAreServed) {
  const String none{String::Null()};
  const String uriPath = testsupport::uriOf(path)->getPath();
  const CURI mixedCase(String(L"fIlE"), uriPath, String(L""), none, none, none, none);
  const CURI relative(none, uriPath, none, none, none, none, none);
  // The path is the same in both; one has the scheme in mixed case and an empty host, the other
  // has neither scheme nor host.
  for (const IURI* uri :
       {static_cast<const IURI*>(&mixedCase), static_cast<const IURI*>(&relative)}) {
    P<IInStream> in = factory->tryOpenInStream(*uri, CDiskIOStream::kShareRead);
    ASSERT_NE(in, nullptr) << testsupport::narrow(testsupport::textOf(*uri));
    char bytes[4];
    in->read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
  }
}

TEST_F(CDiskStreamFactoryTest, OtherSchemesGetNullFromTryFormsAndTheErrorFromOpenForms) {
  const CURI registry(String(L"registry:HKEY_CURRENT_USER/Software"));
  for (const FactoryForm& form : factoryForms()) {
    SCOPED_TRACE(form.name);
    if (form.tryForm) {
      EXPECT_EQ(form.call(*factory, registry, 1, CDiskIOStream::kOpenAlways, false), nullptr);
      continue;
    }
    try {
      form.call(*factory, registry, 1, CDiskIOStream::kOpenAlways, false);
      ADD_FAILURE() << "opened";
    } catch (const CFileNotFoundError& e) {
      // With no file path to show, the message quotes the URI as it was given.
      EXPECT_EQ(testsupport::wide(e.getDescription()),
                L"The file 'registry:HKEY_CURRENT_USER/Software' was not found.");
    }
  }
}

TEST_F(CDiskStreamFactoryTest, AServedURIThatCannotBeOpenedRaisesFromTheTryFormsToo) {
  const std::wstring missing = folder.path() + L"\\missing.bin";
  const P<IURI> uri = testsupport::uriOf(missing);
  for (const FactoryForm& form : factoryForms()) {
    SCOPED_TRACE(form.name);
    // Null from a try form means only that the scheme is not served. Once it is, a missing file
    // raises from every form, so callers of try forms must still expect errors.
    EXPECT_THROW(form.call(*factory, *uri, 1, CDiskIOStream::kOpenExisting, false),
                 CFileNotFoundError);
  }
  EXPECT_FALSE(testsupport::exists(missing));
}

}  // namespace
}  // namespace ovra::win32
