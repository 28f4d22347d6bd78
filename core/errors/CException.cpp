#include "core/errors/CException.h"

#include <cstdint>

#include "core/memory/CMemoryBlock.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorage.h"
#include "text/encodings/CCPCharEncoding.h"
#include "text/encodings/ICharEncoding.h"

namespace ovra {

CException::CException(const String& description, const String& title)
    : title(title), description(description) {}

CException::CException(const CException& other)
    : std::exception(other), CObject(other), title(other.title), description(other.description) {}

CException::~CException() {}

const char* CException::what() const noexcept {
  try {
    if (description->hasEncoding(kCPEncodingId) && description->isTerminated())
      return static_cast<const char*>(description->data());
    String converted = toCPString(description);
    // The converted string is terminated: its terminator is copied with the text.
    int32_t size = converted->byteLength() + cpEncodedLength(0);
    P<CThreadLocalStorage>& slot = getThreadLocalStorage();
    IMemoryBlock* buffer = cast<IMemoryBlock>(slot->getObject());
    if (!buffer) {
      P<CMemoryBlock> made = CMemoryBlock::create(size);
      slot->setObject(made.get());
      buffer = made.get();
    }
    buffer->assign(converted->data(), size);
    return reinterpret_cast<const char*>(buffer->getData());
  } catch (...) {
    // what() must not throw: when the text cannot be converted or buffered, a fixed one
    // stands in.
    return "(the error text could not be converted)";
  }
}

String CException::getTitle() const {
  return title;
}

String CException::getDescription() const {
  return description;
}

P<CException> CException::clone() const {
  return P<CException>::adopt(new CException(*this));
}

void CException::setTitle(const String& text) {
  title = text;
}

void CException::setDescription(const String& text) {
  description = text;
}

}  // namespace ovra
