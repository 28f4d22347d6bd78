// A DLL that tells when its code runs: its start-up sets QBVN_ICON_PROBE_RAN in the
// process's environment. Icon lookups that name it must read it as data only.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"QBVN_ICON_PROBE_RAN", L"1");
  return TRUE;
}
