#include "streams/win32/CDiskStreamFactory.h"

#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskIOStream.h"
#include "streams/win32/CDiskOutStream.h"
#include "text/String.h"

namespace ovra::win32 {

namespace {

bool serves(const IURI& uri) {
  return uri.isScheme(String(L"file")) || !uri.hasScheme();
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

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, int32_t share) {
  return inStream(uri, share);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, int32_t share) {
  return inStream(uri, share);
}

P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                   bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, int32_t share,
                                                                     int32_t creation,
                                                                     bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, int32_t share,
                                                                   int32_t creation,
                                                                   bool deleteOnClose) {
  return outStream(uri, share, creation, deleteOnClose);
}

P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, int32_t share, int32_t creation,
                                                 bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, int32_t share,
                                                                   int32_t creation,
                                                                   bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, int32_t share,
                                                                 int32_t creation,
                                                                 bool deleteOnClose) {
  return ioStream(uri, share, creation, deleteOnClose);
}

}  // namespace ovra::win32
