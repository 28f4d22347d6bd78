#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// Records what the calling thread writes to the debugger output while the object
// lives, one string per OutputDebugString call, without passing it on. Works through
// the exception that OutputDebugString raises for a debugger, caught first by a
// vectored handler. One capture at a time.
//
//   DebugOutputCapture capture;
//   OutputDebugStringW(L"x");
//   EXPECT_EQ(capture.lines(), std::vector<std::string>{"x"});
class DebugOutputCapture {
public:
  DebugOutputCapture() : thread(GetCurrentThreadId()) {
    current() = this;
    handler = AddVectoredExceptionHandler(1, &DebugOutputCapture::onException);
  }
  ~DebugOutputCapture() {
    RemoveVectoredExceptionHandler(handler);
    current() = nullptr;
  }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  // The texts as the code-page bytes that the debugger receives.
  const std::vector<std::string>& lines() const { return written; }

private:
  static constexpr DWORD kPrintException = 0x40010006;      // DBG_PRINTEXCEPTION_C
  static constexpr DWORD kWidePrintException = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

  static DebugOutputCapture*& current() {
    static DebugOutputCapture* capture = nullptr;
    return capture;
  }

  static LONG CALLBACK onException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    DebugOutputCapture* capture = current();
    if (!capture || GetCurrentThreadId() != capture->thread) return EXCEPTION_CONTINUE_SEARCH;
    if (record->ExceptionCode == kWidePrintException && record->NumberParameters >= 4) {
      // Newer systems raise the wide form first, with the narrow text beside it.
      capture->written.emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[3]));
      return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == kPrintException && record->NumberParameters >= 2) {
      capture->written.emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
      return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  DWORD thread;
  PVOID handler;
  std::vector<std::string> written;
};

}  // namespace testsupport
