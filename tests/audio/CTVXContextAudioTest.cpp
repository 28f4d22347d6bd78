#include "audio/CTVXContextAudio.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/memory/CMemoryManager.h"
#include "core/memory/IMemoryBlock.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "tests/support/ByteStream.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "win32/system/ISystem.h"

namespace tvx2::audio {
namespace {

using ovra::CURI;
using ovra::IURI;
using ovra::P;
using ovra::String;

std::wstring text(const IURI& uri) {
  String out;
  uri.toString(out);
  return static_cast<const wchar_t*>(ovra::toWCharString(out)->data());
}

TEST(CTVXContextAudioTest, ANewContext) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  EXPECT_TRUE(context->getFlagA());
  EXPECT_FALSE(context->getFlagB());
  EXPECT_FALSE(context->getFlagC());
  EXPECT_EQ(context->getOptions(), 0);
  EXPECT_EQ(context->getListCount(), 0);
  EXPECT_EQ(context->getOwner(), nullptr);
  EXPECT_TRUE(context->getValue(1, CURI(String(L"file:///C:/a.flac")))->isNull());
  ASSERT_NE(context->getMemoryManager(), nullptr);
  EXPECT_EQ(context->getMemoryManager()->allocate(100)->getSize(), 100);
  ASSERT_NE(context->getBaseDirectories(), nullptr);
  EXPECT_EQ(text(*context->getBaseDirectories()->getTempDirectory()),
            text(*ovra::getSystem()->getTempFolder()));
}

TEST(CTVXContextAudioTest, EachContextHasItsOwnServices) {
  P<ITVXContextAudio> first = createTVXContextAudio();
  P<ITVXContextAudio> second = createTVXContextAudio();
  EXPECT_NE(first->getLogManager(), nullptr);
  EXPECT_NE(first->getLogManager(), second->getLogManager());
  EXPECT_NE(first->getMemoryManager(), second->getMemoryManager());
  EXPECT_NE(first->getBaseDirectories(), second->getBaseDirectories());

  first->setLogManager(second->getLogManager().get());
  EXPECT_EQ(first->getLogManager(), second->getLogManager());
  P<ovra::IMemoryManager> memory = ovra::CMemoryManager::create();
  first->setMemoryManager(memory.get());
  EXPECT_EQ(first->getMemoryManager(), memory);
}

TEST(CTVXContextAudioTest, ValuesByKindAndURIText) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  const CURI uri(String(L"file:///C:/m%C3%BCsic/a.flac"));
  const CURI sameText(String(L"file:///C:/m%C3%BCsic/a.flac"));
  const CURI other(String(L"file:///C:/b.flac"));
  const String seen(L"seen");
  context->setValue(1, uri, seen);
  EXPECT_EQ(context->getValue(1, sameText).get(), seen.get()) << "shared, the same entry";
  EXPECT_TRUE(context->getValue(2, uri)->isNull());
  EXPECT_TRUE(context->getValue(1, other)->isNull());
  context->setValue(1, sameText, String(L"again"));
  EXPECT_TRUE(context->getValue(1, uri) == String(L"again"));
  context->setValue(-7, other, String(L"negative kind"));
  EXPECT_TRUE(context->getValue(-7, other) == String(L"negative kind"));
}

TEST(CTVXContextAudioTest, TheList) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  context->addListEntry(String(L"first"));
  context->addListEntry(String(L"second"));
  ASSERT_EQ(context->getListCount(), 2);
  EXPECT_TRUE(context->getListEntry(0) == String(L"first"));
  EXPECT_TRUE(context->getListEntry(1) == String(L"second"));
  for (int32_t outside : {-1, 2, 0x7FFFFFFF}) {
    EXPECT_THROW(context->getListEntry(outside), ovra::CInvalidArgError) << outside;
  }
  context->clearList();
  EXPECT_EQ(context->getListCount(), 0);
}

TEST(CTVXContextAudioTest, OptionsFlagsAndOwner) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  context->setOptions(0x7);
  EXPECT_TRUE(context->hasOptions(0x3));
  EXPECT_FALSE(context->hasOptions(0x8));
  // A negative mask is widened with its sign: -1 asks for all 64 bits.
  EXPECT_FALSE(context->hasOptions(-1));
  context->setOptions(0x00000000FFFFFFFFLL);
  EXPECT_FALSE(context->hasOptions(-1));
  context->setOptions(-1);
  EXPECT_TRUE(context->hasOptions(-1));
  EXPECT_EQ(context->getOptions(), -1);

  context->setFlagA(false);
  context->setFlagB(true);
  context->setFlagC(true);
  EXPECT_FALSE(context->getFlagA());
  EXPECT_TRUE(context->getFlagB());
  EXPECT_TRUE(context->getFlagC());

  testsupport::LifeCounter lives;
  {
    P<testsupport::CCounted> owner = testsupport::CCounted::create(&lives);
    context->setOwner(owner.get());
    EXPECT_EQ(context->getOwner().get(), static_cast<ovra::IBase*>(owner.get()));
  }
  EXPECT_EQ(lives.destroyed(), 0) << "the context keeps its owner";
  context->setOwner(nullptr);
  EXPECT_EQ(lives.destroyed(), 1);
}

// The data streams do not yet write the values that the serialized form holds.
TEST(CTVXContextAudioTest, SerializingIsNotThereYet) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  P<testsupport::CByteStream> stream =
      P<testsupport::CByteStream>::adopt(new testsupport::CByteStream());
  EXPECT_THROW(context->serialize(*stream), ovra::CMethodNotImplementedError);
  EXPECT_THROW(context->deserialize(*stream), ovra::CMethodNotImplementedError);
}

}  // namespace
}  // namespace tvx2::audio
