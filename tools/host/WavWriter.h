#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

// The shape of the PCM in a WAV file.
struct WavFormat {
  uint32_t channels;
  uint32_t bitsPerSample;
  uint32_t sampleRate;
};

// Writes a RIFF/WAVE file of PCM: the header first, with the sizes of an empty file, then
// the samples as they come, and the true sizes once it is finished. A file left
// unfinished keeps the sizes of an empty one.
//
//   WavWriter wav(L"C:\\out.wav", {2, 16, 44100});
//   wav.write(pcm, bytes);
//   wav.finish();
class WavWriter {
public:
  // The most data bytes a WAV file holds: its 32-bit RIFF size counts them, the padding
  // to an even size and the 36 bytes of the header after that size.
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 1;

  // Makes the file, replacing one that exists. Throws std::runtime_error when it cannot
  // be made or when a WAV file cannot describe the format.
  WavWriter(const std::wstring& path, const WavFormat& format);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends PCM bytes. Throws std::runtime_error when they cannot be written or would
  // take the data past kMaxDataBytes (then nothing of them is written).
  void write(const void* data, uint32_t bytes);

  // Pads the data to an even size, writes the true sizes and closes the file; later
  // writes and finishes are refused. Throws std::runtime_error when that fails.
  void finish();

  // The data bytes written so far.
  uint64_t dataBytes() const { return written; }

  // The 44 bytes of a WAV header for this format and this many data bytes. Throws
  // std::runtime_error when a WAV file cannot describe the format (channels 1..65535,
  // 8, 16, 24 or 32 bits, a rate above 0 and under 4 GiB of bytes per second) or the
  // count passes kMaxDataBytes.
  static std::array<uint8_t, 44> header(const WavFormat& format, uint64_t dataBytes);

private:
  void writeAll(const void* data, uint32_t bytes);

  WavFormat format;
  HANDLE file;
  uint64_t written = 0;
};
