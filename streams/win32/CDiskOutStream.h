#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/ISeekableOutStream.h"
#include "streams/ISeekableStream.h"
#include "streams/IStreamMarker.h"
#include "streams/IURI.h"
#include "streams/win32/CDiskIOStream.h"

namespace ovra::win32 {

// A file on disk as a seekable output stream: a CDiskIOStream of its own, opened for
// writing, answers every operation (each with the errors told there). Releasing it does
// not flush; closing makes Windows take the bytes, and with deleteOnClose delete the file.
//
//   P<CDiskOutStream> out = CDiskOutStream::create(*uri, CDiskIOStream::kShareNone,
//                                                  CDiskIOStream::kCreateAlways, false);
//   out->write("abc", 3);
class CDiskOutStream : public CObject,
                       public virtual ISeekableOutStream,
                       public virtual ISeekableStream {
public:
  // Opens the file for writing with the share and creation modes; the errors of
  // CDiskIOStream's constructor.
  CDiskOutStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose);

  // As the constructor; throws what it throws.
  static P<CDiskOutStream> create(const IURI& uri, int32_t share, int32_t creation,
                                  bool deleteOnClose);

  int64_t getPosition() const override;
  int64_t getSize() const override;
  bool isClosed() const override;
  void close() override;
  P<IURI> getURI() const override;

  void write(const void* data, int32_t count) override;
  int32_t writeLax(const void* data, int32_t count) override;
  void flush() override;

  P<IStreamMarker> createMarker() override;
  void resetToMarker(IStreamMarker* marker) override;

  void seekFromStart(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekFromCurrent(int64_t offset) override;

private:
  CDiskIOStream inner;
};

}  // namespace ovra::win32
