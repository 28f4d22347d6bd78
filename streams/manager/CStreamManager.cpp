#include "streams/manager/CStreamManager.h"

#include "core/errors/CInvalidArgError.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "text/String.h"

namespace ovra {

template <class S, class... Params, class... Args>
P<S> CStreamManager::search(P<S> (IStreamFactory::*tryOpen)(const IURI&, Params...),
                            const IURI& uri, Args... args) {
  CMutexLock lock(mutex);
  const int count = factories.getSize();
  // A factory may take factories off the list on this thread while it works: the list is
  // not walked past its end, and the factory asked is held for the length of its call.
  for (int i = 0; i < count && i < factories.getSize(); ++i) {
    const P<IStreamFactory> factory = factories.getAt(i);
    P<S> stream = (factory.get()->*tryOpen)(uri, args...);
    if (stream) return stream;
  }
  return P<S>();
}

P<CStreamManager> CStreamManager::create() {
  return P<CStreamManager>::adopt(new CStreamManager());
}

CStreamManager::CStreamManager() : factories(10) {
  initMutex(mutex);
}

P<IInStream> CStreamManager::tryOpenInStream(const IURI& uri, int32_t share) {
  return search(&IStreamFactory::tryOpenInStream, uri, share);
}

P<IResetableInStream> CStreamManager::tryOpenResetableInStream(const IURI& uri, int32_t share) {
  return search(&IStreamFactory::tryOpenResetableInStream, uri, share);
}

P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(const IURI& uri, int32_t share) {
  return search(&IStreamFactory::tryOpenSeekableInStream, uri, share);
}

P<IOutStream> CStreamManager::tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                               bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenOutStream, uri, share, creation, deleteOnClose);
}

P<IResetableOutStream> CStreamManager::tryOpenResetableOutStream(const IURI& uri, int32_t share,
                                                                 int32_t creation,
                                                                 bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenResetableOutStream, uri, share, creation, deleteOnClose);
}

P<ISeekableOutStream> CStreamManager::tryOpenSeekableOutStream(const IURI& uri, int32_t share,
                                                               int32_t creation,
                                                               bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenSeekableOutStream, uri, share, creation, deleteOnClose);
}

P<IIOStream> CStreamManager::tryOpenIOStream(const IURI& uri, int32_t share, int32_t creation,
                                             bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenIOStream, uri, share, creation, deleteOnClose);
}

P<IResetableIOStream> CStreamManager::tryOpenResetableIOStream(const IURI& uri, int32_t share,
                                                               int32_t creation,
                                                               bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenResetableIOStream, uri, share, creation, deleteOnClose);
}

P<ISeekableIOStream> CStreamManager::tryOpenSeekableIOStream(const IURI& uri, int32_t share,
                                                             int32_t creation, bool deleteOnClose) {
  return search(&IStreamFactory::tryOpenSeekableIOStream, uri, share, creation, deleteOnClose);
}

void CStreamManager::addFactory(IStreamFactory* factory) {
  // A null entry would be called by every later search.
  if (!factory) {
    throw CInvalidArgError(String("factory"), String("CStreamManager::addFactory"), this, nullptr);
  }
  CMutexLock lock(mutex);
  factories.append(P<IStreamFactory>(factory));
}

void CStreamManager::removeFactory(IStreamFactory* factory) {
  CMutexLock lock(mutex);
  factories.remove(factory);
}

int CStreamManager::getFactoryCount() const {
  CMutexLock lock(mutex);
  return factories.getSize();
}

P<IStreamFactory> CStreamManager::getFactoryAt(int index) const {
  CMutexLock lock(mutex);
  if (index < 0 || index >= factories.getSize()) return P<IStreamFactory>();
  return factories.getAt(index);
}

}  // namespace ovra
