#include "tools/host/WavWriter.h"

#include <stdexcept>

namespace {

void put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

void putTag(uint8_t* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(tag[i]);
}

std::runtime_error systemError(const std::string& what) {
  return std::runtime_error(what + " (Windows error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

std::array<uint8_t, 44> WavWriter::header(const WavFormat& format, uint64_t dataBytes) {
  const uint32_t bits = format.bitsPerSample;
  if (format.channels < 1 || format.channels > 0xFFFF)
    throw std::runtime_error("a WAV file holds 1 to 65535 channels, not " +
                             std::to_string(format.channels));
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw std::runtime_error("a WAV file of PCM holds 8, 16, 24 or 32 bits per sample, not " +
                             std::to_string(bits));
  const uint64_t blockAlign = uint64_t(format.channels) * (bits / 8);
  const uint64_t byteRate = blockAlign * format.sampleRate;
  if (format.sampleRate == 0 || blockAlign > 0xFFFF || byteRate > 0xFFFFFFFF)
    throw std::runtime_error("a WAV file cannot describe " + std::to_string(format.sampleRate) +
                             " Hz with " + std::to_string(format.channels) + " channels");
  if (dataBytes > kMaxDataBytes)
    throw std::runtime_error("the PCM is too long for a WAV file (at most 4 GiB)");

  std::array<uint8_t, 44> bytes{};
  uint8_t* h = bytes.data();
  const uint64_t padded = dataBytes + (dataBytes & 1);
  putTag(h, "RIFF");
  put32(h + 4, uint32_t(36 + padded));
  putTag(h + 8, "WAVE");
  putTag(h + 12, "fmt ");
  put32(h + 16, 16);
  put16(h + 20, 1);  // WAVE_FORMAT_PCM
  put16(h + 22, format.channels);
  put32(h + 24, format.sampleRate);
  put32(h + 28, uint32_t(byteRate));
  put16(h + 32, uint32_t(blockAlign));
  put16(h + 34, bits);
  putTag(h + 36, "data");
  put32(h + 40, uint32_t(dataBytes));
  return bytes;
}

WavWriter::WavWriter(const std::wstring& path, const WavFormat& format) : format(format) {
  const std::array<uint8_t, 44> empty = header(format, 0);
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  if (file == INVALID_HANDLE_VALUE) throw systemError("cannot make the WAV file");
  try {
    writeAll(empty.data(), uint32_t(empty.size()));
  } catch (...) {
    CloseHandle(file);
    throw;
  }
}

WavWriter::~WavWriter() {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void WavWriter::write(const void* data, uint32_t bytes) {
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("the WAV file is finished");
  if (bytes > kMaxDataBytes - written)
    throw std::runtime_error("the PCM is too long for a WAV file (at most 4 GiB)");
  writeAll(data, bytes);
  written += bytes;
}

void WavWriter::finish() {
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("the WAV file is finished");
  const uint8_t pad = 0;
  if (written & 1) writeAll(&pad, 1);
  const std::array<uint8_t, 44> sized = header(format, written);
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    throw systemError("cannot go back to the WAV header");
  writeAll(sized.data(), uint32_t(sized.size()));
  const BOOL closed = CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  if (!closed) throw systemError("cannot close the WAV file");
}

void WavWriter::writeAll(const void* data, uint32_t bytes) {
  const uint8_t* at = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    DWORD done = 0;
    if (!WriteFile(file, at, bytes, &done, nullptr) || done == 0)
      throw systemError("cannot write the WAV file");
    at += done;
    bytes -= done;
  }
}
