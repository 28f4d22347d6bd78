#include "win32/system/reportCallbackException.h"

#include <exception>

#include "core/errors/CException.h"
#include "core/win32/outputDebugString.h"
#include "text/String.h"

namespace ovra::win32 {

void reportCallbackException(const wchar_t* where) noexcept {
  try {
    String text;
    try {
      throw;
    } catch (const CException& e) {
      text = e.getDescription();
    } catch (const std::exception& e) {
      text = String::copyOf(e.what());
    } catch (...) {
      text = String("an exception of unknown type");
    }
    const String line = String("ovra: an exception left ") + where + ": " + text + "\n";
    outputDebugString(static_cast<const wchar_t*>(toWCharString(line)->data()));
  } catch (...) {
    // Building the text failed too (memory): say so without it.
    outputDebugString(L"ovra: an exception left a Windows callback\n");
  }
}

}  // namespace ovra::win32
