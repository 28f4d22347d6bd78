#pragma once

#include <cstdint>
#include <string>

namespace bench {

// What decoding a file straight through libFLAC took, the least a host needs: the
// stream decoder reading the file with ReadFile (no seek, tell or length callbacks, as the
// plug-in's FLAC source), a write callback that interleaves each frame into 16-bit
// PCM and, for a file not at 44,100 Hz, libswresample's swr_convert to 44,100 Hz stereo
// 16-bit with the filter the plug-in's resampler uses, flushed at the end.
struct DirectRun {
  double openMs = 0;   // the decoder made, initialised and the metadata read
  double totalMs = 0;  // open, decode to the end, delete
  uint64_t bytes = 0;  // PCM delivered
  uint64_t hash = 0;   // FNV-1a of the PCM, when asked for
};

// Decodes the 16-bit stereo FLAC file at `path`. Throws std::runtime_error when the file
// cannot be opened or decoded, or is not 16-bit stereo.
DirectRun decodeDirect(const std::wstring& path, bool hash);

// libswresample's options for the plug-in's filter (16 taps, 2^10 phases, no
// interpolation, cutoff 1.0, Kaiser window of beta 9), as text for the report.
const char* directFilterText();

}  // namespace bench
