#include "streams/win32/CDiskOutStream.h"

namespace ovra::win32 {

CDiskOutStream::CDiskOutStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose)
    : inner(uri, share, creation, CDiskIOStream::kWrite, deleteOnClose) {}

P<CDiskOutStream> CDiskOutStream::create(const IURI& uri, int32_t share, int32_t creation,
                                         bool deleteOnClose) {
  return P<CDiskOutStream>::adopt(new CDiskOutStream(uri, share, creation, deleteOnClose));
}

int64_t CDiskOutStream::getPosition() const {
  return inner.getPosition();
}
int64_t CDiskOutStream::getSize() const {
  return inner.getSize();
}
bool CDiskOutStream::isClosed() const {
  return inner.isClosed();
}
void CDiskOutStream::close() {
  inner.close();
}
P<IURI> CDiskOutStream::getURI() const {
  return inner.getURI();
}

void CDiskOutStream::write(const void* data, int32_t count) {
  inner.write(data, count);
}
int32_t CDiskOutStream::writeLax(const void* data, int32_t count) {
  return inner.writeLax(data, count);
}
void CDiskOutStream::flush() {
  inner.flush();
}

P<IStreamMarker> CDiskOutStream::createMarker() {
  return inner.createMarker();
}
void CDiskOutStream::resetToMarker(IStreamMarker* marker) {
  inner.resetToMarker(marker);
}

void CDiskOutStream::seekFromStart(int64_t position) {
  inner.seekFromStart(position);
}
void CDiskOutStream::seekFromEnd(int64_t offset) {
  inner.seekFromEnd(offset);
}
void CDiskOutStream::seekFromCurrent(int64_t offset) {
  inner.seekFromCurrent(offset);
}

}  // namespace ovra::win32
