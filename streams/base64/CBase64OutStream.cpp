#include "streams/base64/CBase64OutStream.h"

#include <cstdlib>
#include <memory>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/memory/CMemoryManager.h"
#include "core/memory/IMemoryBlock.h"
#include "streams/base64/Base64.h"
#include "text/String.h"

namespace ovra {

namespace {

// The least room of the block that collects the written bytes.
constexpr int32_t kLeastBlockBytes = 1048576;

}  // namespace

CBase64OutStream::CBase64OutStream(const P<IOutStream>& target, const P<IMemoryManager>& memory)
    : target(target), memory(memory) {
  if (!target) {
    throw CInvalidArgError(String("the target stream is null"),
                           String("CBase64OutStream::CBase64OutStream"), nullptr, nullptr);
  }
  if (!this->memory) this->memory = CMemoryManager::create();
  P<IMemoryBlock> block = this->memory->allocate(kLeastBlockBytes);
  block->setSize(0);
  pending = CMemoryIOStream::create(block);
}

CBase64OutStream::~CBase64OutStream() {
  try {
    flush();
  } catch (...) {
    // Nobody is left to tell: the text of this last flush is lost.
  }
}

P<CBase64OutStream> CBase64OutStream::create(const P<IOutStream>& target,
                                             const P<IMemoryManager>& memory) {
  return P<CBase64OutStream>::adopt(new CBase64OutStream(target, memory));
}

void CBase64OutStream::write(const void* data, int32_t count) {
  writeLax(data, count);
}

int32_t CBase64OutStream::writeLax(const void* data, int32_t count) {
  return pending->writeLax(data, count);
}

void CBase64OutStream::flush() {
  P<IMemoryBlock> bytes = pending->getMemoryBlock();
  const int32_t size = bytes->getSize();
  const int64_t length = (8 * static_cast<int64_t>(size) + 5) / 6;
  std::unique_ptr<char, void (*)(void*)> text(encodeBase64(bytes->getData(), size), &std::free);
  if (!text) throw COutOfmemoryException(String(String::Null()), static_cast<uint64_t>(length + 1));
  // The text and its zero byte in one write.
  target->write(text.get(), static_cast<int32_t>(length + 1));
  target->flush();
}

int64_t CBase64OutStream::getPosition() const {
  return target->getPosition();
}

int64_t CBase64OutStream::getSize() const {
  return target->getSize();
}

bool CBase64OutStream::isClosed() const {
  return target->isClosed();
}

void CBase64OutStream::close() {
  target->close();
}

P<IURI> CBase64OutStream::getURI() const {
  return target->getURI();
}

}  // namespace ovra
