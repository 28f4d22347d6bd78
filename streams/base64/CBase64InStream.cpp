#include "streams/base64/CBase64InStream.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryManager.h"
#include "core/memory/IMemoryBlock.h"
#include "streams/base64/Base64.h"
#include "text/String.h"

namespace ovra {

namespace {

// The least room of the decode buffer and of the block the source's text is copied to.
constexpr int32_t kLeastBlockBytes = 1048576;
// What one read of the source asks for.
constexpr int32_t kSourceReadBytes = 1024;

P<CMemoryIOStream> emptyStreamFrom(IMemoryManager& memory, int32_t room) {
  P<IMemoryBlock> block = memory.allocate(room);
  block->setSize(0);
  return CMemoryIOStream::create(block);
}

}  // namespace

CBase64InStream::CBase64InStream(const P<IInStream>& source, const P<IMemoryManager>& memory)
    : source(source), memory(memory), position(0) {
  if (!source) {
    throw CInvalidArgError(String("the source stream is null"),
                           String("CBase64InStream::CBase64InStream"), nullptr, nullptr);
  }
  if (!this->memory) this->memory = CMemoryManager::create();
  decoded = emptyStreamFrom(*this->memory, kLeastBlockBytes);
}

P<CBase64InStream> CBase64InStream::create(const P<IInStream>& source,
                                           const P<IMemoryManager>& memory) {
  return P<CBase64InStream>::adopt(new CBase64InStream(source, memory));
}

int64_t CBase64InStream::getPosition() const {
  return position;
}

int64_t CBase64InStream::getSize() const {
  return -1;
}

bool CBase64InStream::isClosed() const {
  return source->isClosed();
}

void CBase64InStream::close() {
  source->close();
}

P<IURI> CBase64InStream::getURI() const {
  return source->getURI();
}

int32_t CBase64InStream::read(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CBase64InStream::readLax(void* data, int32_t count) {
  return deliver(static_cast<unsigned char*>(data), count);
}

int32_t CBase64InStream::readSome(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CBase64InStream::skip(int32_t count) {
  return skipLax(count);
}

int32_t CBase64InStream::skipLax(int32_t count) {
  return deliver(nullptr, count);
}

int32_t CBase64InStream::skipSome(int32_t count) {
  return skipLax(count);
}

bool CBase64InStream::isEOF() const {
  return source->isEOF() && decoded->isEOF();
}

int32_t CBase64InStream::deliver(unsigned char* data, int32_t count) {
  int32_t total = 0;
  while (count > 0 && !isEOF()) {
    if (decoded->isEOF() && !source->isEOF()) refill();
    const int32_t got = data ? decoded->readLax(data, count) : decoded->skipLax(count);
    if (data) data += got;
    count -= got;
    total += got;
  }
  position += total;
  return total;
}

void CBase64InStream::refill() {
  decoded->clear();
  // The text's block starts at the least room whatever the count asked for: that count
  // says nothing about the text's length, and a large one (a lax read "up to" INT_MAX)
  // would ask the heap for gigabytes. The block grows as the text needs.
  P<CMemoryIOStream> text = emptyStreamFrom(*memory, kLeastBlockBytes);
  text->copyFrom(*source, nullptr, kSourceReadBytes, nullptr);

  // The text ends at its first zero byte; a source without one gets one here.
  P<IMemoryBlock> textBlock = text->getMemoryBlock();
  if (!std::memchr(textBlock->getData(), 0, static_cast<size_t>(textBlock->getSize()))) {
    const char terminator = '\0';
    text->write(&terminator, 1);
  }

  unsigned char* bytes = nullptr;
  int32_t length = 0;
  if (!decodeBase64(bytes, length, reinterpret_cast<const char*>(textBlock->getData()))) return;
  std::unique_ptr<unsigned char, void (*)(void*)> owned(bytes, &std::free);
  decoded->write(bytes, length);
  decoded->seekFromStart(0);
}

}  // namespace ovra
