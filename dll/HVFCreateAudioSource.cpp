// The export of qbvnFLAC.dll (listed in qbvnFLAC.def, which keeps it the only one).
#include <new>
#include <type_traits>

#include "audio/plugin/CFlacAudioSource.h"
#include "audio/plugin/IHVFAudioSource.h"

extern "C" IHVFAudioSource* __cdecl HVFCreateAudioSource() {
  // Null when the object cannot be allocated: no exception may reach the host.
  return new (std::nothrow) CFlacAudioSource;
}

static_assert(std::is_same_v<decltype(&HVFCreateAudioSource), HVFCreateAudioSourceFn>,
              "the export has the type hosts call it by");
