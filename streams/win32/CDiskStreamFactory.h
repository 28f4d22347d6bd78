#pragma once

#include <cstdint>

#include "core/object/P.h"
#include "streams/CStreamFactory.h"

namespace ovra::win32 {

// The stream factory of files on disk: it serves "file" URIs (the scheme in any letter
// case) and URIs without a scheme, and makes a new disk stream at each call: a
// CDiskInStream for the three input kinds, a CDiskOutStream for the three output kinds
// and a CDiskIOStream with read and write access for the three input-output kinds. Every
// other URI gets null from the try forms. It keeps no state and takes no lock. A served
// URI that cannot be opened throws the disk stream's error from either form.
//
//   P<IStreamFactory> disk = CDiskStreamFactory::create();
//   P<IInStream> in = disk->openInStream(*nativePathToURI(path), 1);
class CDiskStreamFactory : public CStreamFactory {
public:
  static P<CDiskStreamFactory> create();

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
};

}  // namespace ovra::win32
