#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/ISeekableInStream.h"
#include "streams/ISeekableIOStream.h"
#include "streams/ISeekableOutStream.h"
#include "streams/ISeekableStream.h"
#include "streams/IStreamFactory.h"
#include "streams/IStreamMarker.h"
#include "streams/IURI.h"

namespace ovra::win32 {

// A file on disk as a seekable input-output stream, over one Win32 file handle. There is
// no buffer: every read, write and seek is one call on the handle, so callers that read
// small pieces wrap the stream. Positions past the end are allowed, as Windows allows
// them. Each operation on the handle holds the stream's recursive mutex; a pair of calls
// (a seek, then a read) is not atomic. The stream is open from its construction until
// close or its destruction; after close every data operation throws CStreamClosedError.
// The last reference must not go while another thread is inside an operation.
//
//   CDiskIOStream file(*uri, kShareRead, kOpenAlways, kRead | kWrite, false);
//   file.seekFromEnd(0);
//   file.write("tail", 4);
class CDiskIOStream : public CObject,
                      public virtual ISeekableIOStream,
                      public virtual ISeekableInStream,
                      public virtual ISeekableOutStream,
                      public virtual ISeekableStream {
public:
  // The stream factories' share modes (what others may do with the file while the stream
  // has it open; deleting it needs Windows NT 5.0 or later) and creation modes.
  static constexpr int32_t kShareNone = IStreamFactory::kShareNone;
  static constexpr int32_t kShareRead = IStreamFactory::kShareRead;
  static constexpr int32_t kShareReadWrite = IStreamFactory::kShareReadWrite;
  static constexpr int32_t kOpenExisting = IStreamFactory::kOpenExisting;
  static constexpr int32_t kCreateAlways = IStreamFactory::kCreateAlways;
  static constexpr int32_t kOpenAlways = IStreamFactory::kOpenAlways;

  // Access bits.
  static constexpr int32_t kRead = 1;
  static constexpr int32_t kWrite = 2;

  // What the markers of a disk stream tell: the position they saved.
  class IMarker : public virtual IStreamMarker {
  public:
    virtual int64_t getPosition() const = 0;
  };

  // The marker that createMarker hands out; it holds only a position, so a marker of one
  // disk stream serves every other.
  class CMarker : public CObject, public virtual IMarker {
  public:
    explicit CMarker(int64_t position) : position(position) {}
    void noOperation() override {}
    int64_t getPosition() const override { return position; }

  private:
    int64_t position;
  };

  // Opens the file that `uri` ("file" scheme in any letter case, or none) names, with the
  // share mode, creation mode and access bits above; with deleteOnClose Windows deletes
  // the file when the handle closes. Keeps a copy of the URI. Throws CFileNotFoundError
  // for another scheme, a URI without a path, or a missing file or folder;
  // CInvalidArgError (naming nothing) for a share or creation value not listed above,
  // before any file is touched; CFileAccessDeniedError when Windows refuses access;
  // CURITypeNotSupportedError when the path names something other than a disk file (a
  // pipe, a device), whose reads could block; CError (ovra::win32::throwError) for any
  // other failure, a sharing violation among them; CURIFormatError for a path holding
  // U+0000. Nothing stays open when it throws.
  CDiskIOStream(const IURI& uri, int32_t share, int32_t creation, int32_t access,
                bool deleteOnClose);
  // Closes the handle when it is still open, without taking the mutex.
  ~CDiskIOStream() override;
  CDiskIOStream(const CDiskIOStream&) = delete;
  CDiskIOStream& operator=(const CDiskIOStream&) = delete;

  // As the constructor; throws what it throws.
  static P<CDiskIOStream> create(const IURI& uri, int32_t share, int32_t creation, int32_t access,
                                 bool deleteOnClose);

  // Throws CStreamClosedError after close, CError when Windows cannot tell the position.
  int64_t getPosition() const override;
  // Throws CStreamClosedError after close, CError when Windows cannot tell the size.
  int64_t getSize() const override;
  // True once the handle is gone.
  bool isClosed() const override;
  // Closes the handle; never throws.
  void close() override;
  // The copy of the URI the stream was opened on.
  P<IURI> getURI() const override;

  // Throws CEndOfStreamError (without a URI) when fewer than `count` bytes came, which
  // stay read; CInvalidArgError for a negative count; the errors of readLax.
  int32_t read(void* data, int32_t count) override;
  // Reads up to `count` bytes; 0 at the end and for a count that is not positive. Throws
  // CStreamClosedError after close, CError when the read fails.
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  // Moves the position by `count` (back, for a negative count) without looking at the
  // end; the errors of seekFromCurrent.
  int32_t skip(int32_t count) override;
  // Moves on by `count` bytes but not past the end, and returns how far it moved: 0 at or
  // past the end and for a count that is not positive. The errors of getSize and
  // seekFromCurrent.
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  // The position is at or past the size. The errors of getPosition and getSize.
  bool isEOF() const override;

  // Throws CStreamClosedError after close, CInvalidArgError for a negative count, CError
  // when the write fails or Windows takes fewer bytes than given (those stay written).
  void write(const void* data, int32_t count) override;
  int32_t writeLax(const void* data, int32_t count) override;
  // Throws CStreamClosedError after close, CError when Windows cannot flush the file.
  void flush() override;

  // A marker at the current position; the errors of getPosition.
  P<IStreamMarker> createMarker() override;
  // Throws CInvalidArgError for a null marker, CCastError for one that no disk stream
  // made, and the errors of seekFromStart.
  void resetToMarker(IStreamMarker* marker) override;

  // Throw CStreamClosedError after close, CError when Windows refuses the position (one
  // before the start).
  void seekFromStart(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekFromCurrent(int64_t offset) override;

private:
  // Throws CStreamClosedError once the handle is gone; the caller holds the mutex.
  void throwIfClosed() const;
  // Moves the file pointer by `distance` from `method` (FILE_BEGIN, FILE_CURRENT or
  // FILE_END) and returns where it is then; throws CError when Windows fails.
  int64_t movePointer(int64_t distance, uint32_t method) const;

  // The Win32 file handle (a HANDLE); INVALID_HANDLE_VALUE once closed.
  void* handle;
  P<IMutex> mutex;
  P<IURI> uri;
};

}  // namespace ovra::win32
