#include "streams/win32/CDiskStreamFactory.h"

#include "core/errors/CFileNotFoundError.h"
#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskIOStream.h"
#include "streams/win32/CDiskOutStream.h"
#include "text/String.h"

namespace ovra::win32 {

namespace {

bool serves(const IURI& uri) { return uri.isScheme(String(L"file")) || !uri.hasScheme(); }

template <class S>
P<S> found(P<S> stream, const IURI& uri) {
  if (!stream) throw CFileNotFoundError(uri);
  return stream;
}

P<CDiskInStream> inStream(const IURI& uri, int32_t share) {
  return serves(uri) ? CDiskInStream::create(uri, share) : P<CDiskInStream>();
}

P<CDiskOutStream> outStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose) {
  return serves(uri) ? CDiskOutStream::create(uri, share, creation, deleteOnClose)
                     : P<CDiskOutStream>();
}

P<CDiskIOStream> ioStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose) {
  return serves(uri)
             ? CDiskIOStream::create(uri, share, creation,
                                     CDiskIOStream::kRead | CDiskIOStream::kWrite, deleteOnClose)
             : P<CDiskIOStream>();
}

}  // namespace

P<CDiskStreamFactory> CDiskStreamFactory::create() {
  return P<CDiskStreamFactory>::adopt(new CDiskStreamFactory());
}

P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI& uri, int32_t share) {
  return inStream(uri, share);
}

P<IInStream> CDiskStreamFactory::openInStream(const IURI& uri, int32_t share) {
  return found(tryOpenInStream(uri, share), uri);
}

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, int32_t share) {
  return inStream(uri, share);
}

P<IResetableInStream> CDiskStreamFactory::openResetableInStream(const IURI& uri, int32_t share) {
  return found(tryOpenResetableInStream(uri, share), uri);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, int32_t share) {
  return inStream(uri, share);
}

P<ISeekableInStream> CDiskStreamFactory::openSeekableInStream(const IURI& uri, int32_t share) {
  return found(tryOpenSeekableInStream(uri, share), uri);
}

P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                   bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<IOutStream> CDiskStreamFactory::openOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                bool deleteOnClose) {
  return found(tryOpenOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, int32_t share,
                                                                     int32_t creation,
                                                                     bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<IResetableOutStream> CDiskStreamFactory::openResetableOutStream(const IURI& uri, int32_t share,
                                                                  int32_t creation,
                                                                  bool deleteOnClose) {
  return found(tryOpenResetableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, int32_t share,
                                                                   int32_t creation,
                                                                   bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<ISeekableOutStream> CDiskStreamFactory::openSeekableOutStream(const IURI& uri, int32_t share,
                                                                int32_t creation,
                                                                bool deleteOnClose) {
  return found(tryOpenSeekableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, int32_t share, int32_t creation,
                                                 bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

P<IIOStream> CDiskStreamFactory::openIOStream(const IURI& uri, int32_t share, int32_t creation,
                                              bool deleteOnClose) {
  return found(tryOpenIOStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, int32_t share,
                                                                   int32_t creation,
                                                                   bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

P<IResetableIOStream> CDiskStreamFactory::openResetableIOStream(const IURI& uri, int32_t share,
                                                                int32_t creation,
                                                                bool deleteOnClose) {
  return found(tryOpenResetableIOStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, int32_t share,
                                                                 int32_t creation,
                                                                 bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

P<ISeekableIOStream> CDiskStreamFactory::openSeekableIOStream(const IURI& uri, int32_t share,
                                                              int32_t creation,
                                                              bool deleteOnClose) {
  return found(tryOpenSeekableIOStream(uri, share, creation, deleteOnClose), uri);
}

}  // namespace ovra::win32
