#include "streams/win32/CDiskInStream.h"

namespace ovra::win32 {

CDiskInStream::CDiskInStream(const IURI& uri, int32_t share)
    : inner(uri, share, CDiskIOStream::kOpenExisting, CDiskIOStream::kRead, false) {}

P<CDiskInStream> CDiskInStream::create(const IURI& uri, int32_t share) {
  return P<CDiskInStream>::adopt(new CDiskInStream(uri, share));
}

int64_t CDiskInStream::getPosition() const {
  return inner.getPosition();
}
int64_t CDiskInStream::getSize() const {
  return inner.getSize();
}
bool CDiskInStream::isClosed() const {
  return inner.isClosed();
}
void CDiskInStream::close() {
  inner.close();
}
P<IURI> CDiskInStream::getURI() const {
  return inner.getURI();
}

int32_t CDiskInStream::read(void* data, int32_t count) {
  return inner.read(data, count);
}
int32_t CDiskInStream::readLax(void* data, int32_t count) {
  return inner.readLax(data, count);
}
int32_t CDiskInStream::readSome(void* data, int32_t count) {
  return inner.readSome(data, count);
}
int32_t CDiskInStream::skip(int32_t count) {
  return inner.skip(count);
}
int32_t CDiskInStream::skipLax(int32_t count) {
  return inner.skipLax(count);
}
int32_t CDiskInStream::skipSome(int32_t count) {
  return inner.skipSome(count);
}
bool CDiskInStream::isEOF() const {
  return inner.isEOF();
}

P<IStreamMarker> CDiskInStream::createMarker() {
  return inner.createMarker();
}
void CDiskInStream::resetToMarker(IStreamMarker* marker) {
  inner.resetToMarker(marker);
}

void CDiskInStream::seekFromStart(int64_t position) {
  inner.seekFromStart(position);
}
void CDiskInStream::seekFromEnd(int64_t offset) {
  inner.seekFromEnd(offset);
}
void CDiskInStream::seekFromCurrent(int64_t offset) {
  inner.seekFromCurrent(offset);
}

}  // namespace ovra::win32
