// The export that qbvnFLAC_read_faults.dll, the plug-in built again for the tests of read
// errors, has beside HVFCreateAudioSource. The plug-in has a stream manager of its own,
// which a test program cannot reach: through this export a test puts a stream factory
// ahead of the disk factory that serves one file through a stream whose reads fail from
// a given offset on, as a lost network share or a bad sector would.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/errors/CStreamError.h"
#include "core/object/Cast.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/registry/Services.h"
#include "streams/IStreamManager.h"
#include "streams/ISeekableInStream.h"
#include "streams/manager/CStreamManager.h"
#include "streams/win32/CDiskStreamFactory.h"
#include "streams/win32/NativePaths.h"
#include "text/String.h"

namespace {

using ovra::P;
using ovra::String;

// A disk stream whose reads give the bytes before `failFrom` and then throw
// CStreamError; everything else is the disk stream's own.
class CFailingReadsStream : public ovra::CObject, public virtual ovra::ISeekableInStream {
public:
  CFailingReadsStream(P<ovra::ISeekableInStream> inner, int64_t failFrom)
      : inner(inner), failFrom(failFrom) {}

  int64_t getPosition() const override { return inner->getPosition(); }
  int64_t getSize() const override { return inner->getSize(); }
  bool isClosed() const override { return inner->isClosed(); }
  void close() override { inner->close(); }
  P<ovra::IURI> getURI() const override { return inner->getURI(); }

  int32_t read(void* data, int32_t count) override { return readLax(data, count); }
  int32_t readLax(void* data, int32_t count) override {
    const int64_t at = inner->getPosition();
    if (at >= failFrom) throw ovra::CStreamError(String("the disk cannot be read here"));
    return inner->readLax(data, int32_t(std::min<int64_t>(count, failFrom - at)));
  }
  int32_t readSome(void* data, int32_t count) override { return readLax(data, count); }
  int32_t skip(int32_t count) override { return inner->skip(count); }
  int32_t skipLax(int32_t count) override { return inner->skipLax(count); }
  int32_t skipSome(int32_t count) override { return inner->skipSome(count); }
  bool isEOF() const override { return inner->isEOF(); }

  P<ovra::IStreamMarker> createMarker() override { return inner->createMarker(); }
  void resetToMarker(ovra::IStreamMarker* marker) override { inner->resetToMarker(marker); }
  void seekFromStart(int64_t position) override { inner->seekFromStart(position); }
  void seekFromEnd(int64_t offset) override { inner->seekFromEnd(offset); }
  void seekFromCurrent(int64_t offset) override { inner->seekFromCurrent(offset); }

private:
  P<ovra::ISeekableInStream> inner;
  int64_t failFrom;
};

// The disk factory, but for the seekable input streams of one file, which fail (the open
// form, written once in the base, asks this try form).
class CFailingReadsFactory : public ovra::win32::CDiskStreamFactory {
public:
  CFailingReadsFactory(const String& uriText, int64_t failFrom)
      : uriText(uriText), failFrom(failFrom) {}

  P<ovra::ISeekableInStream> tryOpenSeekableInStream(const ovra::IURI& uri,
                                                     int32_t share) override {
    return failing(CDiskStreamFactory::tryOpenSeekableInStream(uri, share), uri);
  }

private:
  P<ovra::ISeekableInStream> failing(P<ovra::ISeekableInStream> stream, const ovra::IURI& uri) {
    if (!stream || !uri.toASCIIString()->equals(*uriText)) return stream;
    return P<ovra::ISeekableInStream>::adopt(new CFailingReadsStream(stream, failFrom));
  }

  String uriText;
  int64_t failFrom;
};

}  // namespace

// From now on the reads of the file at this Windows path fail once `offset` bytes from its
// start are read. A later call puts its factory ahead of this one.
extern "C" void failReadsFrom(const wchar_t* path, uint64_t offset) {
  const String uriText = ovra::nativePathToURI(String::copyOf(path))->toASCIIString();
  ovra::P<ovra::IStreamManager>& manager = ovra::getStreamManager();
  ovra::CStreamManager* factories = ovra::cast<ovra::CStreamManager>(manager.get());
  std::vector<P<ovra::IStreamFactory>> before;
  for (int i = 0; i < factories->getFactoryCount(); ++i)
    before.push_back(factories->getFactoryAt(i));
  for (const P<ovra::IStreamFactory>& factory : before) manager->removeFactory(factory.get());
  manager->addFactory(
      P<CFailingReadsFactory>::adopt(new CFailingReadsFactory(uriText, int64_t(offset))).get());
  for (const P<ovra::IStreamFactory>& factory : before) manager->addFactory(factory.get());
}
