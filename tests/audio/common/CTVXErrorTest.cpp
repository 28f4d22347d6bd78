#include "audio/common/CTVXError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/common/CTVXEOFError.h"
#include "tests/support/DebugOutputCapture.h"

namespace tvx2::common {
namespace {

using Lines = std::vector<std::string>;
using ovra::String;

TEST(CTVXErrorTest, MakingOneWritesItsTextAndALineFeed) {
  testsupport::DebugOutputCapture capture;
  CTVXError error(String(L"FLAC decoder could not be created."));
  EXPECT_EQ(capture.lines(), (Lines{"FLAC decoder could not be created.", "\n"}));
  EXPECT_TRUE(error.getTitle() == String("CTVXError"));
  EXPECT_TRUE(error.getDescription() == String("FLAC decoder could not be created."));
}

TEST(CTVXErrorTest, WithoutATextOnlyTheLineFeedIsWritten) {
  testsupport::DebugOutputCapture capture;
  CTVXError error{String(String::Null())};
  EXPECT_EQ(capture.lines(), Lines{"\n"});
  EXPECT_TRUE(error.getDescription() == String("Unspecified error"));
}

TEST(CTVXErrorTest, CopiesAndClonesWriteNothing) {
  CTVXError error(String("bad frame"));
  testsupport::DebugOutputCapture capture;
  CTVXError copy(error);
  ovra::P<ovra::CException> clone = error.clone();
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_NE(dynamic_cast<CTVXError*>(clone.get()), nullptr);
  EXPECT_TRUE(clone->getTitle() == String("CTVXError"));
  EXPECT_TRUE(clone->getDescription() == String("bad frame"));
  EXPECT_TRUE(copy.getDescription() == String("bad frame"));
}

TEST(CTVXErrorTest, TheEndOfDataErrorIsSilentAndNoFrameworkError) {
  testsupport::DebugOutputCapture capture;
  CTVXEOFError error(String("End of stream."));
  CTVXEOFError copy(error);
  ovra::P<ovra::CException> clone = error.clone();
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_NE(dynamic_cast<CTVXEOFError*>(clone.get()), nullptr);
  EXPECT_TRUE(clone->getTitle() == String("CTVXEOFError"));
  EXPECT_TRUE(copy.getDescription() == String("End of stream."));

  bool caughtAsFrameworkError = false;
  bool caughtAsError = false;
  try {
    try {
      throw CTVXEOFError(String("End of stream."));
    } catch (const CTVXError&) {
      caughtAsFrameworkError = true;
    }
  } catch (const ovra::CError&) {
    caughtAsError = true;
  }
  EXPECT_FALSE(caughtAsFrameworkError);
  EXPECT_TRUE(caughtAsError);
}

}  // namespace
}  // namespace tvx2::common
