#pragma once

#include <cstdint>

#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/CStreamFactory.h"
#include "streams/IStreamFactory.h"
#include "streams/IStreamManager.h"

namespace ovra {

// The stream manager: every try form asks the registered factories' same try form, first
// registered first, and returns the first stream one makes, or null when none serves the
// URI; every open form is its try form throwing CFileNotFoundError for the URI in place
// of null. A factory's error ends the search and passes on unchanged; the later
// factories are not asked. Its recursive mutex guards the list and is held for the whole
// search, the factories' work included, so opens through one manager run one at a time
// and a factory may call the manager again on the same thread. A factory added during a
// search is asked from the next search on.
//
//   P<CStreamManager> manager = CStreamManager::create();
//   manager->addFactory(win32::CDiskStreamFactory::create().get());
//   P<IInStream> in = manager->openInStream(*uri, 1);
class CStreamManager : public CStreamFactory, public virtual IStreamManager {
public:
  // A manager without factories.
  static P<CStreamManager> create();

  CStreamManager();
  CStreamManager(const CStreamManager&) = delete;
  CStreamManager& operator=(const CStreamManager&) = delete;

  P<IInStream> tryOpenInStream(const IURI& uri, int32_t share) override;
  P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t share) override;
  P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t share) override;

  P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                 bool deleteOnClose) override;
  P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                   bool deleteOnClose) override;
  P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                 bool deleteOnClose) override;

  P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t share, int32_t creation,
                               bool deleteOnClose) override;
  P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t share, int32_t creation,
                                                 bool deleteOnClose) override;
  P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t share, int32_t creation,
                                               bool deleteOnClose) override;

  void addFactory(IStreamFactory* factory) override;
  void removeFactory(IStreamFactory* factory) override;

  // The registered factories, first registered first, for diagnostics and tests: how
  // many, and the one at `index` (null outside 0 to count - 1).
  int getFactoryCount() const;
  P<IStreamFactory> getFactoryAt(int index) const;

private:
  // The search of the try forms: `tryOpen` of each factory in turn with the same
  // arguments, under the mutex, until one gives a stream.
  template <class S, class... Params, class... Args>
  P<S> search(P<S> (IStreamFactory::*tryOpen)(const IURI&, Params...), const IURI& uri,
              Args... args);

  P<IMutex> mutex;
  // Each registered factory with a reference, first registered first.
  TCleaningSimpleArray<P<IStreamFactory>> factories;
};

}  // namespace ovra
