#include "streams/CStreamFactory.h"

#include "core/errors/CFileNotFoundError.h"

namespace ovra {

namespace {

// Calls the try form `tryOpen` on `factory` with the open form's arguments.
template <class S, class... Params, class... Args>
P<S> opened(IStreamFactory& factory, P<S> (IStreamFactory::*tryOpen)(const IURI&, Params...),
            const IURI& uri, Args... args) {
  P<S> stream = (factory.*tryOpen)(uri, args...);
  if (!stream) throw CFileNotFoundError(uri);
  return stream;
}

}  // namespace

P<IInStream> CStreamFactory::openInStream(const IURI& uri, int32_t share) {
  return opened(*this, &IStreamFactory::tryOpenInStream, uri, share);
}

P<IResetableInStream> CStreamFactory::openResetableInStream(const IURI& uri, int32_t share) {
  return opened(*this, &IStreamFactory::tryOpenResetableInStream, uri, share);
}

P<ISeekableInStream> CStreamFactory::openSeekableInStream(const IURI& uri, int32_t share) {
  return opened(*this, &IStreamFactory::tryOpenSeekableInStream, uri, share);
}

P<IOutStream> CStreamFactory::openOutStream(const IURI& uri, int32_t share, int32_t creation,
                                            bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenOutStream, uri, share, creation, deleteOnClose);
}

P<IResetableOutStream> CStreamFactory::openResetableOutStream(const IURI& uri, int32_t share,
                                                              int32_t creation,
                                                              bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenResetableOutStream, uri, share, creation,
                deleteOnClose);
}

P<ISeekableOutStream> CStreamFactory::openSeekableOutStream(const IURI& uri, int32_t share,
                                                            int32_t creation, bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenSeekableOutStream, uri, share, creation,
                deleteOnClose);
}

P<IIOStream> CStreamFactory::openIOStream(const IURI& uri, int32_t share, int32_t creation,
                                          bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenIOStream, uri, share, creation, deleteOnClose);
}

P<IResetableIOStream> CStreamFactory::openResetableIOStream(const IURI& uri, int32_t share,
                                                            int32_t creation, bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenResetableIOStream, uri, share, creation,
                deleteOnClose);
}

P<ISeekableIOStream> CStreamFactory::openSeekableIOStream(const IURI& uri, int32_t share,
                                                          int32_t creation, bool deleteOnClose) {
  return opened(*this, &IStreamFactory::tryOpenSeekableIOStream, uri, share, creation,
                deleteOnClose);
}

}  // namespace ovra
