#pragma once

namespace ovra::win32 {

// Writes the exception being handled to the debugger output, after "ovra: " and
// `where`. For the catch-all handlers of the callbacks that Windows calls (window
// procedures and the listeners they call, timer ticks): no exception may unwind
// through Windows' frames. Call it inside a catch block; it raises nothing.
//
//   catch (...) { reportCallbackException(L"a message listener"); }
void reportCallbackException(const wchar_t* where) noexcept;

}  // namespace ovra::win32
