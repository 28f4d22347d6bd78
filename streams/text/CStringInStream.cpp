#include "streams/text/CStringInStream.h"

#include <cstring>

#include "core/memory/CMemoryBlock.h"

namespace ovra {

CStringInStream::CStringInStream(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  inner = CMemoryIOStream::create(
      P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(length), text)));
}

P<CStringInStream> CStringInStream::create(const char* text) {
  return P<CStringInStream>::adopt(new CStringInStream(text));
}

int64_t CStringInStream::getPosition() const {
  return inner->getPosition();
}

int64_t CStringInStream::getSize() const {
  return inner->getSize();
}

bool CStringInStream::isClosed() const {
  return inner->isClosed();
}

void CStringInStream::close() {
  inner->close();
}

P<IURI> CStringInStream::getURI() const {
  return P<IURI>();
}

int32_t CStringInStream::read(void* data, int32_t count) {
  return inner->read(data, count);
}

int32_t CStringInStream::readLax(void* data, int32_t count) {
  return inner->readLax(data, count);
}

int32_t CStringInStream::readSome(void* data, int32_t count) {
  return inner->readSome(data, count);
}

int32_t CStringInStream::skip(int32_t count) {
  return inner->skip(count);
}

int32_t CStringInStream::skipLax(int32_t count) {
  return inner->skipLax(count);
}

int32_t CStringInStream::skipSome(int32_t count) {
  return inner->skipSome(count);
}

bool CStringInStream::isEOF() const {
  return inner->isEOF();
}

}  // namespace ovra
