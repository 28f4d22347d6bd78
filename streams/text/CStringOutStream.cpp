#include "streams/text/CStringOutStream.h"

#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryBlock.h"

namespace ovra {

namespace {

// What a capacity of 0 stands for.
constexpr int32_t kDefaultCapacity = 65535;

}  // namespace

CStringOutStream::CStringOutStream(int32_t initialCapacity) : closed(false), count(0) {
  if (initialCapacity < 0) {
    throw CInvalidArgError(String("negative initial capacity"),
                           String("CStringOutStream::CStringOutStream"), nullptr, nullptr);
  }
  // A block of that size gives the room; count, not the block's size, says how much of
  // it is text.
  inner = CMemoryIOStream::create(
      CMemoryBlock::create(initialCapacity == 0 ? kDefaultCapacity : initialCapacity));
}

P<CStringOutStream> CStringOutStream::create(int32_t initialCapacity) {
  return P<CStringOutStream>::adopt(new CStringOutStream(initialCapacity));
}

void CStringOutStream::write(const void* data, int32_t n) {
  // Counted after the write, so that the text never claims bytes that are not there.
  inner->write(data, n);
  count += n;
}

int32_t CStringOutStream::writeLax(const void* data, int32_t n) {
  const int32_t written = inner->writeLax(data, n);
  count += n;
  return written;
}

void CStringOutStream::flush() {
  inner->flush();
}

int64_t CStringOutStream::getPosition() const {
  return inner->getPosition();
}

int64_t CStringOutStream::getSize() const {
  return count;
}

bool CStringOutStream::isClosed() const {
  return closed;
}

void CStringOutStream::close() {
  closed = true;
}

P<IURI> CStringOutStream::getURI() const {
  return P<IURI>();
}

String CStringOutStream::getString() const {
  P<IMemoryBlock> block = inner->getMemoryBlock();
  return String::copyOf(reinterpret_cast<const char*>(block->getData()), count);
}

}  // namespace ovra
