#include "audio/CTVXContextAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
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

P<testsupport::CByteStream> newStream() {
  return P<testsupport::CByteStream>::adopt(new testsupport::CByteStream());
}

TEST(CTVXContextAudioTest, ANewContextSerializesAsNew) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  P<testsupport::CByteStream> stream = newStream();
  context->serialize(*stream);
  // true, false, the 64-bit options 0, false, no list entry, no kind.
  const std::vector<unsigned char> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(stream->bytes, expected);

  P<ITVXContextAudio> other = createTVXContextAudio();
  EXPECT_TRUE(other->deserialize(*stream));
  EXPECT_TRUE(other->getFlagA());
  EXPECT_FALSE(other->getFlagB());
  EXPECT_FALSE(other->getFlagC());
  EXPECT_EQ(other->getOptions(), 0);
  EXPECT_EQ(other->getListCount(), 0);
  EXPECT_TRUE(stream->isEOF());
}

TEST(CTVXContextAudioTest, DeserializingRestoresAndMergesTheState) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  context->setFlagA(false);
  context->setFlagB(true);
  context->setFlagC(true);
  context->setOptions(0x123456789ABCDEF0LL);
  context->addListEntry(String(L"first"));
  context->addListEntry(String(L"\u00E9t\u00E9"));
  const CURI a(String(L"file:///c:/a.flac"));
  const CURI b(String(L"file:///c:/b.flac"));
  context->setValue(7, b, String(L"bee"));
  context->setValue(7, a, String(L"ay"));
  context->setValue(-2, a, String(L""));
  P<testsupport::CByteStream> stream = newStream();
  context->serialize(*stream);

  P<ITVXContextAudio> other = createTVXContextAudio();
  other->addListEntry(String(L"kept"));
  other->setValue(7, a, String(L"replaced"));
  const CURI c(String(L"file:///c:/c.flac"));
  other->setValue(7, c, String(L"stays"));
  EXPECT_TRUE(other->deserialize(*stream));
  EXPECT_TRUE(stream->isEOF());
  EXPECT_FALSE(other->getFlagA());
  EXPECT_TRUE(other->getFlagB());
  EXPECT_TRUE(other->getFlagC());
  EXPECT_EQ(other->getOptions(), 0x123456789ABCDEF0LL);
  ASSERT_EQ(other->getListCount(), 3);
  EXPECT_TRUE(other->getListEntry(0) == String(L"kept")) << "entries read are appended";
  EXPECT_TRUE(other->getListEntry(2) == String(L"\u00E9t\u00E9"));
  EXPECT_TRUE(other->getValue(7, a) == String(L"ay"));
  EXPECT_TRUE(other->getValue(7, b) == String(L"bee"));
  EXPECT_TRUE(other->getValue(7, c) == String(L"stays"));
  EXPECT_TRUE(other->getValue(-2, a)->isEmpty());
  EXPECT_FALSE(other->getValue(-2, a)->isNull());
}

TEST(CTVXContextAudioTest, KindsAndURIsAreWrittenInAscendingOrder) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  const CURI a(String(L"file:///c:/a"));
  const CURI b(String(L"file:///c:/b"));
  context->setValue(9, b, String(L"2"));
  context->setValue(9, a, String(L"1"));
  context->setValue(3, b, String(L"0"));
  P<testsupport::CByteStream> stream = newStream();
  context->serialize(*stream);
  stream->position = 13;  // past the flags, the options and the empty list
  EXPECT_EQ(stream->readInt16(), 2);
  EXPECT_EQ(stream->readInt32(), 3);
  EXPECT_EQ(stream->readInt16(), 1);
  EXPECT_TRUE(stream->readString() == String(L"file:///c:/b"));
  EXPECT_TRUE(stream->readString() == String(L"0"));
  EXPECT_EQ(stream->readInt32(), 9);
  EXPECT_EQ(stream->readInt16(), 2);
  EXPECT_TRUE(stream->readString() == String(L"file:///c:/a"));
  EXPECT_TRUE(stream->readString() == String(L"1"));
  EXPECT_TRUE(stream->readString() == String(L"file:///c:/b"));
}

// A count past 16 bits would read back as another count: nothing is written.
TEST(CTVXContextAudioTest, MoreEntriesThanACountHoldsAreRefused) {
  P<ITVXContextAudio> context = createTVXContextAudio();
  for (int i = 0; i < 65535; ++i) context->addListEntry(String(L"x"));
  P<testsupport::CByteStream> stream = newStream();
  context->serialize(*stream);
  EXPECT_GT(stream->bytes.size(), 65535u);

  context->addListEntry(String(L"x"));
  P<testsupport::CByteStream> refused = newStream();
  EXPECT_THROW(context->serialize(*refused), ovra::CError);
  EXPECT_TRUE(refused->bytes.empty());
}

}  // namespace
}  // namespace tvx2::audio
