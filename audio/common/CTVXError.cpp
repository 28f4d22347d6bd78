#include "audio/common/CTVXError.h"

#include "core/win32/outputDebugString.h"

namespace tvx2::common {

CTVXError::CTVXError(const ovra::String& description)
    : CError(description, ovra::String("CTVXError")) {
  if (!description->isEmpty()) {
    const ovra::String text = ovra::toWCharString(description);
    ovra::win32::outputDebugString(static_cast<const wchar_t*>(text->data()));
  }
  ovra::win32::outputDebugString(L"\n");
}

ovra::P<ovra::CException> CTVXError::clone() const {
  return ovra::P<ovra::CException>::adopt(new CTVXError(*this));
}

}  // namespace tvx2::common
