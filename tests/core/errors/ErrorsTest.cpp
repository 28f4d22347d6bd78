#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "core/errors/CCastError.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CError.h"
#include "core/errors/CException.h"
#include "core/errors/CFileAccessDeniedError.h"
#include "core/errors/CFileError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CInvalidVolumeIDError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CNoSuchObjectError.h"
#include "core/errors/CObjectError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/errors/CParseError.h"
#include "core/errors/CReadOnlyError.h"
#include "core/errors/CStreamClosedError.h"
#include "core/errors/CStreamError.h"
#include "core/errors/CURIError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/errors/IStringLocalizer.h"
#include "core/errors/localize.h"
#include "core/object/ClassName.h"
#include "core/object/CObject.h"
#include "core/registry/Services.h"
#include "streams/IURI.h"
#include "streams/uri/CURI.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "tests/support/LocalizerGuard.h"
#include "tests/support/StringConversions.h"
#include "text/encodings/ICharEncoding.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::utf8;

using testsupport::CCounted;
using testsupport::LifeCounter;

String nullText() {
  return String(String::Null());
}

const std::string kThingText = "object: " + getClassName(typeid(CCounted)) + " object";
const CCounted kThing;

struct ErrorCase {
  const char* name;
  std::function<void()> raise;
  const std::type_info& type;
  std::string title;
  std::string description;
};

// URIs are made where they are used: a static one would make its strings before the
// library's start-up globals exist.
const wchar_t kRegistryText[] = L"registry:HKEY_CURRENT_USER/Software";
const wchar_t kFileText[] = L"file:///C:/a.txt";

P<CURI> uriOf(const wchar_t* text) {
  return P<CURI>::adopt(new CURI(String(text)));
}

std::vector<ErrorCase> errorCases() {
  return {
      {"CErrorDefaults", [] { throw CError(nullText(), nullText()); }, typeid(CError), "Error",
       "Unspecified error"},
      {"CErrorKeepsEmptyTexts", [] { throw CError(String(""), String("")); }, typeid(CError), "",
       ""},
      {"CException", [] { throw CException(String("plain"), String("Heading")); },
       typeid(CException), "Heading", "plain"},
      {"CObjectErrorUnknown", [] { throw CObjectError(nullptr, nullptr, nullText()); },
       typeid(CObjectError), "Object error", "unknown object"},
      {"CObjectErrorObject", [] { throw CObjectError(&kThing, nullptr, nullText()); },
       typeid(CObjectError), "Object error", kThingText},
      {"CObjectErrorPlaceholder",
       [] { throw CObjectError(&kThing, nullptr, String("cannot change %OBJECTDESC% now")); },
       typeid(CObjectError), "Object error", "cannot change " + kThingText + " now"},
      {"CObjectErrorPlaceholderUnknownObject",
       [] { throw CObjectError(nullptr, nullptr, String("cannot change %OBJECTDESC%")); },
       typeid(CObjectError), "Object error", "cannot change unknown object"},
      {"CObjectErrorTypeOnly",
       [] { throw CObjectError(nullptr, &typeid(CCounted), String("[%OBJECTDESC%]")); },
       typeid(CObjectError), "Object error",
       "[object class: " + getClassName(typeid(CCounted)) + "]"},
      {"CInvalidArgErrorUnspecified",
       [] { throw CInvalidArgError(String(""), String(""), nullptr, nullptr); },
       typeid(CInvalidArgError), "Object error",
       "An invalid argument was passed to method 'unspecified method' of '': "
       "unspecified argument"},
      {"CInvalidArgErrorNamed",
       [] {
         throw CInvalidArgError(String("negative width"),
                                String("CStringFormat::goToNextFormatField"), &kThing, nullptr);
       },
       typeid(CInvalidArgError), "Object error",
       "An invalid argument was passed to method 'CStringFormat::goToNextFormatField' of '" +
           kThingText + "': negative width"},
      {"CMethodNotImplementedErrorUnspecified",
       [] { throw CMethodNotImplementedError(String(""), nullptr, nullptr); },
       typeid(CMethodNotImplementedError), "Object error",
       "Method not implemented (): unspecified method."},
      {"CMethodNotImplementedErrorNamed",
       [] { throw CMethodNotImplementedError(String("seek"), nullptr, &typeid(CCounted)); },
       typeid(CMethodNotImplementedError), "Object error",
       "Method not implemented (object class: " + getClassName(typeid(CCounted)) + "): seek."},
      {"CInvalidObjectStateErrorEmptyDetail",
       [] { throw CInvalidObjectStateError(String(""), nullptr, nullptr); },
       typeid(CInvalidObjectStateError), "Object error", "The object is in an invalid state (): ."},
      {"CInvalidObjectStateErrorDetail",
       [] { throw CInvalidObjectStateError(String("locked"), &kThing, nullptr); },
       typeid(CInvalidObjectStateError), "Object error",
       "The object is in an invalid state (" + kThingText + "): locked."},
      {"CEndOfEnumError", [] { throw CEndOfEnumError(nullptr, nullptr); }, typeid(CEndOfEnumError),
       "Object error", "The object is in an invalid state (): end of enumeration already reached."},
      {"CCastError", [] { throw CCastError(&kThing, typeid(IURI)); }, typeid(CCastError),
       "Cast error",
       "Error casting a '" + getClassName(typeid(CCounted)) + "' object to 'ovra::IURI'."},
      {"CParseErrorDefault", [] { throw CParseError(nullText()); }, typeid(CParseError),
       "Parse error", "Unspecified error"},
      {"CParseError", [] { throw CParseError(String("port is not a number")); },
       typeid(CParseError), "Parse error", "port is not a number"},
      {"CNoSuchObjectErrorDefault", [] { throw CNoSuchObjectError(nullText()); },
       typeid(CNoSuchObjectError), "Error", "No such object."},
      {"CNoSuchObjectError", [] { throw CNoSuchObjectError(String("no drive Q:")); },
       typeid(CNoSuchObjectError), "Error", "no drive Q:"},
      {"CReadOnlyError", [] { throw CReadOnlyError(String("drive D:")); }, typeid(CReadOnlyError),
       "Error", "The object (drive D:) is read-only and cannot be changed."},
      {"CInvalidVolumeIDError", [] { throw CInvalidVolumeIDError(String("vol-7")); },
       typeid(CInvalidVolumeIDError), "Invalid Volume ID Error", "Invalid volume id: vol-7"},
      {"COutOfmemoryException", [] { throw COutOfmemoryException(nullText(), 1ull << 40); },
       typeid(COutOfmemoryException), "OutOfMemory", "Unspecified error"},
      {"CURIErrorNullDescriptionWithURI",
       [] { throw CURIError(nullText(), uriOf(kRegistryText).get()); }, typeid(CURIError), "Error",
       "Unspecified error"},
      {"CURIErrorUnknownURI", [] { throw CURIError(String("cannot read %URI%")); },
       typeid(CURIError), "Error", "cannot read <uri unknown>"},
      {"CFileError", [] { throw CFileError(String("%URI% and %URI%")); }, typeid(CFileError),
       "Error", "<uri unknown> and <uri unknown>"},
      {"CFileNotFoundErrorGeneral", [] { throw CFileNotFoundError(); }, typeid(CFileNotFoundError),
       "Error", "The file was not found."},
      {"CFileNotFoundErrorDescription", [] { throw CFileNotFoundError(String("no %URI% here")); },
       typeid(CFileNotFoundError), "Error", "no <uri unknown> here"},
      {"CURITypeNotSupportedErrorGeneral", [] { throw CURITypeNotSupportedError(); },
       typeid(CURITypeNotSupportedError), "Error", "This type URI is not supported."},
      {"CURITypeNotSupportedErrorQuotesText",
       [] { throw CURITypeNotSupportedError(uriOf(kFileText).get()); },
       typeid(CURITypeNotSupportedError), "Error",
       "This type of URI ('file:///C:/a.txt') is not supported."},
      {"CURIFormatErrorGeneral", [] { throw CURIFormatError(); }, typeid(CURIFormatError), "Error",
       "The URI has an invalid format."},
      {"CURIFormatErrorQuotesText", [] { throw CURIFormatError(uriOf(kRegistryText).get()); },
       typeid(CURIFormatError), "Error",
       "The URI ('registry:HKEY_CURRENT_USER/Software') has an invalid format."},
      {"CStreamError", [] { throw CStreamError(String("stream broke")); }, typeid(CStreamError),
       "Error", "stream broke"},
      // A text that does not quote the URI needs no native form.
      {"CStreamErrorWithURI",
       [] { throw CStreamError(String("stream broke"), uriOf(kFileText).get()); },
       typeid(CStreamError), "Error", "stream broke"},
      // Native forms: the Windows path of a "file" URI, the text of any other URI.
      {"CFileNotFoundErrorNamesThePath", [] { throw CFileNotFoundError(*uriOf(kFileText)); },
       typeid(CFileNotFoundError), "Error", "The file 'C:\\a.txt' was not found."},
      {"CFileNotFoundErrorNamesThePathAndAddsTheText",
       [] { throw CFileNotFoundError(String("(reading)"), *uriOf(kFileText)); },
       typeid(CFileNotFoundError), "Error", "The file 'C:\\a.txt' was not found. (reading)"},
      {"CFileNotFoundErrorNamesAUNCPath",
       [] { throw CFileNotFoundError(*uriOf(L"file://server/share/a%20b.txt")); },
       typeid(CFileNotFoundError), "Error", "The file '\\\\server\\share\\a b.txt' was not found."},
      {"CFileNotFoundErrorQuotesOtherSchemesAsText",
       [] { throw CFileNotFoundError(*uriOf(kRegistryText)); }, typeid(CFileNotFoundError), "Error",
       "The file 'registry:HKEY_CURRENT_USER/Software' was not found."},
      {"CFileAccessDeniedError", [] { throw CFileAccessDeniedError(*uriOf(kFileText)); },
       typeid(CFileAccessDeniedError), "Error", "The access of the file 'C:\\a.txt' was denied."},
      {"CURIErrorNativeForm",
       [] { throw CURIError(String("cannot read %URI%"), uriOf(kFileText).get()); },
       typeid(CURIError), "Error", "cannot read C:\\a.txt"},
      {"CURIErrorOtherScheme",
       [] { throw CURIError(String("cannot read %URI%"), uriOf(kRegistryText).get()); },
       typeid(CURIError), "Error", "cannot read registry:HKEY_CURRENT_USER/Software"},
      {"CFileErrorNativeForm",
       [] { throw CFileError(String("%URI% and %URI%"), uriOf(kFileText).get()); },
       typeid(CFileError), "Error", "C:\\a.txt and C:\\a.txt"},
      {"CStreamErrorNativeForm",
       [] { throw CStreamError(String("broke at %URI%"), uriOf(kFileText).get()); },
       typeid(CStreamError), "Error", "broke at C:\\a.txt"},
      {"CStreamClosedError", [] { throw CStreamClosedError(); }, typeid(CStreamClosedError),
       "Error", "The stream has been closed."},
      {"CEndOfStreamError", [] { throw CEndOfStreamError(); }, typeid(CEndOfStreamError), "Error",
       "Unexpected end of data stream."},
      {"CEndOfStreamErrorQuotesText", [] { throw CEndOfStreamError(uriOf(kRegistryText).get()); },
       typeid(CEndOfStreamError), "Error",
       "Unexpected end of data stream (uri: 'registry:HKEY_CURRENT_USER/Software')."},
  };
}

// First in the file, while no system object exists. Making it sets the process's error
// mode (cleared here first), which shows that the native form was asked of it.
TEST(ErrorsTest, TheFirstNativeFormCreatesTheSystemObject) {
  const UINT dialogsOff = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
  SetErrorMode(0);
  CFileNotFoundError e(*uriOf(kFileText));
  EXPECT_EQ(GetErrorMode() & dialogsOff, dialogsOff);
}

TEST(ErrorsTest, EachClassHasItsTextsAndClonesToItsOwnClass) {
  for (const ErrorCase& c : errorCases()) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
      ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
      EXPECT_EQ(getClassName(typeid(e)), getClassName(c.type));
      EXPECT_EQ(utf8(e.getTitle()), c.title);
      EXPECT_EQ(utf8(e.getDescription()), c.description);
      EXPECT_EQ(std::string(e.what()), c.description);

      P<CException> copy = e.clone();
      EXPECT_EQ(getClassName(typeid(*copy)), getClassName(c.type));
      EXPECT_EQ(copy->getReferenceCount(), 1);
      // The copy shares the texts; nothing is copied deeply.
      EXPECT_EQ(copy->getTitle().get(), e.getTitle().get());
      EXPECT_EQ(copy->getDescription().get(), e.getDescription().get());
    }
  }
}

TEST(ErrorsTest, NullTextsOfCExceptionStayNull) {
  CException e(nullText(), nullText());
  EXPECT_TRUE(e.getTitle()->isNull());
  EXPECT_TRUE(e.getDescription()->isNull());
  EXPECT_STREQ(e.what(), "");
}

TEST(ErrorsTest, CallersTextsAreKeptAsTheirOwnObjects) {
  String title("Heading");
  String description(L"wide text");
  CError e(description, title);
  EXPECT_EQ(e.getTitle().get(), title.get());
  EXPECT_EQ(e.getDescription().get(), description.get());
}

template <class Base>
std::string catchAs() {
  try {
    throw CFileNotFoundError();
  } catch (const Base& e) {
    const std::exception* asStd = dynamic_cast<const std::exception*>(&e);
    return asStd ? std::string(asStd->what()) : std::string("(no std::exception)");
  } catch (...) {
    return "(not caught by the base)";
  }
}

TEST(ErrorsTest, CaughtUnderEveryBaseWithTheSameText) {
  const std::string text = "The file was not found.";
  EXPECT_EQ(catchAs<CFileNotFoundError>(), text);
  EXPECT_EQ(catchAs<CFileError>(), text);
  EXPECT_EQ(catchAs<CURIError>(), text);
  EXPECT_EQ(catchAs<CError>(), text);
  EXPECT_EQ(catchAs<CException>(), text);
  EXPECT_EQ(catchAs<std::exception>(), text);
  EXPECT_EQ(catchAs<CObject>(), text);
  EXPECT_EQ(catchAs<CReferencable>(), text);
  EXPECT_EQ(catchAs<IBase>(), text);
}

TEST(ErrorsTest, ObjectErrorsKeepTheirObjectAliveAlsoInClones) {
  LifeCounter lives;
  P<CException> copy;
  {
    P<CCounted> thing = CCounted::create(&lives);
    CCastError e(thing.get(), typeid(IURI));
    EXPECT_EQ(e.getObject(), thing.get());
    EXPECT_EQ(*e.getType(), typeid(CCounted));  // the object's own class, not the target
    copy = e.clone();
    EXPECT_EQ(thing->getReferenceCount(), 3);
    const CCastError* cast = dynamic_cast<const CCastError*>(copy.get());
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->getObject(), thing.get());
  }
  EXPECT_EQ(lives.destroyed(), 0);
  copy.reset();
  EXPECT_EQ(lives.destroyed(), 1);
}

TEST(ErrorsTest, UriErrorsKeepTheirOwnCopyOfTheURI) {
  P<CURI> original = uriOf(kRegistryText);
  CURITypeNotSupportedError e(original.get());
  P<IURI> kept = e.getURI();
  ASSERT_TRUE(kept);
  EXPECT_NE(kept.get(), static_cast<const IURI*>(original.get()));
  String text;
  EXPECT_EQ(utf8(kept->toString(text)), "registry:HKEY_CURRENT_USER/Software");

  // A clone shares the error's copy.
  P<CException> copy = e.clone();
  EXPECT_EQ(dynamic_cast<const CURIError&>(*copy).getURI().get(), kept.get());

  EXPECT_TRUE(CEndOfStreamError(uriOf(kRegistryText).get()).getURI());
  EXPECT_TRUE(CURIError(nullText(), uriOf(kRegistryText).get()).getURI());
  EXPECT_FALSE(CFileNotFoundError().getURI());
  EXPECT_FALSE(CURIFormatError().getURI());
}

TEST(ErrorsTest, OutOfMemoryCloneKeepsTheRequestedSize) {
  COutOfmemoryException e(String("no room"), 123456789012ull);
  P<CException> copy = e.clone();
  const auto* same = dynamic_cast<const COutOfmemoryException*>(copy.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->getRequestedSize(), 123456789012ull);
  // Memory errors are no CError: handlers of the library's errors let them pass.
  EXPECT_EQ(dynamic_cast<const CError*>(copy.get()), nullptr);
}

TEST(ErrorsTest, LocalizeAnswersWithTheCallersDefault) {
  String fallback("end of enumeration already reached");
  EXPECT_EQ(localize(String("ovra.CEndOfEnumError.desc"), fallback).get(), fallback.get());
}

TEST(ErrorsTest, LocalizedTextsAreUsedWithTheirPlaceholdersFilled) {
  testsupport::LocalizerGuard guard;
  P<IStringLocalizer>& localizer = getStringLocalizer();
  localizer->set(String("ovra.CURIFormatError.Desc"), String(L"Ung\u00FCltig: %URI% (%URI%)"));
  localizer->set(String("ovra.CEndOfEnumError.desc"), String("no more"));
  localizer->set(String("ovra.cnosuchobjecterror.desc"), String("wrong case"));
  localizer->set(String("ovra.CFileNotFoundError.Desc"), String(L"Fehlt: %FILE%"));

  EXPECT_EQ(utf8(CURIFormatError(uriOf(kRegistryText).get()).getDescription()),
            "Ung\xC3\xBCltig: registry:HKEY_CURRENT_USER/Software "
            "(registry:HKEY_CURRENT_USER/Software)");
  EXPECT_EQ(utf8(CEndOfEnumError(nullptr, nullptr).getDescription()),
            "The object is in an invalid state (): no more.");
  EXPECT_EQ(utf8(CFileNotFoundError(*uriOf(kFileText)).getDescription()), "Fehlt: C:\\a.txt");
  // Keys are compared exactly.
  EXPECT_EQ(utf8(CNoSuchObjectError(nullText()).getDescription()), "No such object.");

  localizer->clear();
  EXPECT_EQ(utf8(CURIFormatError(uriOf(kRegistryText).get()).getDescription()),
            "The URI ('registry:HKEY_CURRENT_USER/Software') has an invalid format.");
}

// A native form that the path converter refuses is not quoted: its error comes out in
// place of the error being built.
TEST(ErrorsTest, ANativeFormThatCannotBeHadRaisesTheConvertersError) {
  P<CURI> zero = uriOf(L"file:///C:/a%00b.txt");
  try {
    CFileNotFoundError e(*zero);
    ADD_FAILURE() << "built: " << e.what();
  } catch (const CURIFormatError& e) {
    EXPECT_EQ(utf8(e.getDescription()), "The URI ('file:///C:/a%00b.txt') has an invalid format.");
  }
}

TEST(ErrorsTest, WhatHandsOutACodePageDescriptionItself) {
  CError e(String("code-page text"), nullText());
  const char* first = e.what();
  EXPECT_EQ(static_cast<const void*>(first), e.getDescription()->data());
  EXPECT_EQ(e.what(), first);
}

TEST(ErrorsTest, WhatConvertsOtherEncodingsToTheCodePage) {
  CError e(String(L"wide \u4E00text"), nullText());
  ASSERT_FALSE(e.getDescription()->hasEncoding(kCPEncodingId));
  // The ideograph has no place in the code page and is left out.
  EXPECT_STREQ(e.what(), "wide text");
}

TEST(ErrorsTest, WhatConvertsIntoOneBufferPerThread) {
  CError first(String(L"first text"), nullText());
  CError second(String(L"second"), nullText());
  const char* firstText = first.what();
  EXPECT_STREQ(firstText, "first text");
  const char* secondText = second.what();
  EXPECT_STREQ(secondText, "second");
  // The thread's buffer is shared by every conversion on it.
  EXPECT_EQ(secondText, firstText);
  EXPECT_STREQ(firstText, "second");

  const char* otherThreadText = nullptr;
  std::string seenOnOtherThread;
  std::thread other([&] {
    otherThreadText = first.what();
    seenOnOtherThread = otherThreadText;
  });
  other.join();
  EXPECT_EQ(seenOnOtherThread, "first text");
  EXPECT_NE(otherThreadText, firstText);
  EXPECT_STREQ(firstText, "second");
}

}  // namespace
}  // namespace ovra
