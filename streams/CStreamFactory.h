#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IStreamFactory.h"

namespace ovra {

// The base of a stream factory: it writes the nine open forms once, each as its try form
// throwing CFileNotFoundError for the URI in place of returning null, and leaves the nine
// try forms to the factory.
//
//   class CMyFactory : public CStreamFactory {
//     P<IInStream> tryOpenInStream(const IURI& uri, int32_t share) override;  // and the rest
//   };
class CStreamFactory : public CObject, public virtual IStreamFactory {
public:
  // Each throws CFileNotFoundError when its try form returns null, and passes on the try
  // form's own errors unchanged.
  P<IInStream> openInStream(const IURI& uri, int32_t share) override;
  P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t share) override;
  P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t share) override;

  P<IOutStream> openOutStream(const IURI& uri, int32_t share, int32_t creation,
                              bool deleteOnClose) override;
  P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t share, int32_t creation,
                                                bool deleteOnClose) override;
  P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t share, int32_t creation,
                                              bool deleteOnClose) override;

  P<IIOStream> openIOStream(const IURI& uri, int32_t share, int32_t creation,
                            bool deleteOnClose) override;
  P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t share, int32_t creation,
                                              bool deleteOnClose) override;
  P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t share, int32_t creation,
                                            bool deleteOnClose) override;
};

}  // namespace ovra
