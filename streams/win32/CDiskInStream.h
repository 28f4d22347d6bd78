#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/ISeekableInStream.h"
#include "streams/ISeekableStream.h"
#include "streams/IStreamMarker.h"
#include "streams/IURI.h"
#include "streams/win32/CDiskIOStream.h"

namespace ovra::win32 {

// An existing file on disk as a seekable input stream: a CDiskIOStream of its own, opened
// for reading, answers every operation (each with the errors told there), so its markers
// are those of every disk stream.
//
//   P<CDiskInStream> in = CDiskInStream::create(*uri, CDiskIOStream::kShareRead);
//   in->read(header, 4);
class CDiskInStream : public CObject,
                      public virtual ISeekableInStream,
                      public virtual ISeekableStream {
public:
  // Opens the file for reading with the share mode; the errors of CDiskIOStream's
  // constructor (CFileNotFoundError for a missing file).
  CDiskInStream(const IURI& uri, int32_t share);

  // As the constructor; throws what it throws.
  static P<CDiskInStream> create(const IURI& uri, int32_t share);

  int64_t getPosition() const override;
  int64_t getSize() const override;
  bool isClosed() const override;
  void close() override;
  P<IURI> getURI() const override;

  int32_t read(void* data, int32_t count) override;
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  int32_t skip(int32_t count) override;
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  bool isEOF() const override;

  P<IStreamMarker> createMarker() override;
  void resetToMarker(IStreamMarker* marker) override;

  void seekFromStart(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekFromCurrent(int64_t offset) override;

private:
  CDiskIOStream inner;
};

}  // namespace ovra::win32
