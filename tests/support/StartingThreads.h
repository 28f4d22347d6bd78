#pragma once

// Wine ends the other threads of a process that exits; one that is still starting can
// take the whole process down with SIGSEGV (seen with Wine 8.0, 32-bit, under load,
// after the last test had passed).
// GoogleTest starts such a thread itself: a watcher, the first time a thread uses its
// per-thread state (a SCOPED_TRACE, a failure), which may be a moment before main
// returns. So every test program's main waits for the starting threads before it
// returns:
//
//   const int result = RUN_ALL_TESTS();
//   testsupport::waitForStartingThreadsBeforeExit();
//   return result;

namespace testsupport {

// Waits, for at most `timeoutMs` milliseconds, until no thread of this process other than
// the caller is starting or ending: each has run the modules' thread attach and not yet
// their thread detach. Returns whether that state was reached.
bool waitForStartingThreads(unsigned long timeoutMs);

// Waits as waitForStartingThreads for a few seconds; when a thread is still starting
// after that (a thread left suspended, say), says so on the standard error.
void waitForStartingThreadsBeforeExit();

}  // namespace testsupport
