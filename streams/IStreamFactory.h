#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IInStream.h"
#include "streams/IIOStream.h"
#include "streams/IOutStream.h"
#include "streams/IResetableInStream.h"
#include "streams/IResetableIOStream.h"
#include "streams/IResetableOutStream.h"
#include "streams/ISeekableInStream.h"
#include "streams/ISeekableIOStream.h"
#include "streams/ISeekableOutStream.h"
#include "streams/IURI.h"

namespace ovra {

// Opens streams by URI for the URIs it serves: nine kinds of stream, each with a try form
// and an open form. A try form returns null for a URI the factory does not serve; once it
// serves one it makes and opens the stream, and a failure to open throws its error (the
// try forms skip URIs, they swallow no failures). An open form is its try form throwing
// CFileNotFoundError for the URI in place of returning null. The URI stays the caller's;
// a stream that keeps it takes a copy.
//
// The open parameters: `share`, what others may do with the file while the stream is
// open (kShareNone, kShareRead, kShareReadWrite); `creation`, for output and input-output
// streams, whether the file must exist, is made anew or is made when missing
// (kOpenExisting, kCreateAlways, kOpenAlways); `deleteOnClose`: the file goes when the
// stream's handle closes. A factory that cannot work with a share or creation value
// throws CInvalidArgError.
//
//   P<IInStream> in = factory->tryOpenInStream(*uri, IStreamFactory::kShareRead);
//   if (!in) ...  // not a URI this factory serves
class IStreamFactory : public virtual IBase {
public:
  // Share modes: no sharing; others may read; others may read and write (and delete
  // where the platform allows it).
  static constexpr int32_t kShareNone = 0;
  static constexpr int32_t kShareRead = 1;
  static constexpr int32_t kShareReadWrite = 2;
  // Creation modes: open an existing file; create the file, replacing one that exists;
  // open the file, creating it when missing.
  static constexpr int32_t kOpenExisting = 1;
  static constexpr int32_t kCreateAlways = 2;
  static constexpr int32_t kOpenAlways = 3;

  virtual P<IInStream> tryOpenInStream(const IURI& uri, int32_t share) = 0;
  virtual P<IInStream> openInStream(const IURI& uri, int32_t share) = 0;
  virtual P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t share) = 0;
  virtual P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t share) = 0;
  virtual P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t share) = 0;
  virtual P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t share) = 0;

  virtual P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                         bool deleteOnClose) = 0;
  virtual P<IOutStream> openOutStream(const IURI& uri, int32_t share, int32_t creation,
                                      bool deleteOnClose) = 0;
  virtual P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t share,
                                                           int32_t creation,
                                                           bool deleteOnClose) = 0;
  virtual P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t share,
                                                        int32_t creation, bool deleteOnClose) = 0;
  virtual P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t share,
                                                         int32_t creation, bool deleteOnClose) = 0;
  virtual P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t share,
                                                      int32_t creation, bool deleteOnClose) = 0;

  virtual P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t share, int32_t creation,
                                       bool deleteOnClose) = 0;
  virtual P<IIOStream> openIOStream(const IURI& uri, int32_t share, int32_t creation,
                                    bool deleteOnClose) = 0;
  virtual P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t share,
                                                         int32_t creation, bool deleteOnClose) = 0;
  virtual P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t share,
                                                      int32_t creation, bool deleteOnClose) = 0;
  virtual P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t share,
                                                       int32_t creation, bool deleteOnClose) = 0;
  virtual P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t share,
                                                    int32_t creation, bool deleteOnClose) = 0;
};

}  // namespace ovra
