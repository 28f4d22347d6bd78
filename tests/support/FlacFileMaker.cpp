#include "tests/support/FlacFileMaker.h"

#include <FLAC/format.h>
#include <FLAC/stream_encoder.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint64_t kBlockFrames = 4096;

int64_t lowest(uint32_t bits) {
  return -(int64_t(1) << (bits - 1));
}
int64_t highest(uint32_t bits) {
  return (int64_t(1) << (bits - 1)) - 1;
}

struct Encoder {
  void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

struct File {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the encoder's callbacks write to.
struct Output {
  std::FILE* file;
  FlacLayout layout;
  bool failed = false;
};

FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                          size_t bytes, uint32_t samples, uint32_t, void* data) {
  Output& out = *static_cast<Output*>(data);
  const int64_t at = _ftelli64(out.file);
  if (at < 0 || std::fwrite(buffer, 1, bytes, out.file) != bytes) {
    out.failed = true;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  }
  // Metadata comes with no samples; each frame comes in one call.
  if (samples > 0) out.layout.frameStarts.push_back(uint64_t(at));
  out.layout.size = std::max(out.layout.size, uint64_t(at) + bytes);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
  Output& out = *static_cast<Output*>(data);
  return _fseeki64(out.file, int64_t(offset), SEEK_SET) == 0
             ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
             : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus tellAt(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
  const int64_t at = _ftelli64(static_cast<Output*>(data)->file);
  if (at < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
  *offset = uint64_t(at);
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

void check(bool ok, const FLAC__StreamEncoder* encoder, const char* step) {
  if (!ok)
    throw std::runtime_error(std::string("FLAC encoder: ") + step + ": " +
                             FLAC__stream_encoder_get_resolved_state_string(encoder));
}

// A file opened for reading and writing, closed on every way out.
class RawFile {
public:
  explicit RawFile(const std::wstring& path)
      : handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the file");
  }
  ~RawFile() { CloseHandle(handle); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  uint64_t size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) throw std::runtime_error("cannot measure the file");
    return uint64_t(size.QuadPart);
  }
  void seek(uint64_t offset) const {
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN))
      throw std::runtime_error("cannot seek in the file");
  }
  HANDLE get() const { return handle; }

private:
  HANDLE handle;
};

}  // namespace

FlacFileMaker::FlacFileMaker(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample,
                             uint64_t frames)
    : sampleRate(sampleRate), channels(channels), bitsPerSample(bitsPerSample), frames(frames) {
  if (sampleRate == 0) throw std::invalid_argument("sample rate 0");
  if (channels < 1 || channels > 8) throw std::invalid_argument("channels outside 1..8");
  if (bitsPerSample < 4 || bitsPerSample > 32)
    throw std::invalid_argument("bits per sample outside 4..32");
}

FlacFileMaker& FlacFileMaker::withSamples(std::vector<int32_t> interleaved) {
  if (interleaved.size() % channels != 0)
    throw std::invalid_argument("samples are not a whole number of frames");
  for (int32_t sample : interleaved)
    if (sample < lowest(bitsPerSample) || sample > highest(bitsPerSample))
      throw std::invalid_argument("sample outside the range of the bits per sample");
  given = std::move(interleaved);
  frames = given.size() / channels;
  return *this;
}

FlacFileMaker& FlacFileMaker::withoutTotalSamples() {
  totalSamples = false;
  return *this;
}

FlacFileMaker& FlacFileMaker::withSilence() {
  silent = true;
  return *this;
}

FlacFileMaker& FlacFileMaker::withBlockSize(uint32_t samplesPerFrame) {
  blockSize = samplesPerFrame;
  return *this;
}

int32_t FlacFileMaker::sine(uint64_t i, uint32_t channel, uint32_t sampleRate,
                            uint32_t bitsPerSample) {
  // 440 Hz, 660 Hz, 880 Hz, ... at 80% of full scale, each channel a little later in phase.
  const double hertz = 220.0 * (channel + 2);
  const double phase = 0.7 * channel;
  const double amplitude = std::max(1.0, std::floor(0.8 * double(highest(bitsPerSample))));
  // Every tone has whole periods in a second: dropping whole seconds keeps long files exact.
  const double t = double(i % sampleRate) / sampleRate;
  return int32_t(std::lround(amplitude * std::sin(2 * kPi * hertz * t + phase)));
}

std::vector<int32_t> FlacFileMaker::block(uint64_t first, uint64_t count) const {
  if (!given.empty())
    return std::vector<int32_t>(given.begin() + first * channels,
                                given.begin() + (first + count) * channels);
  if (silent) return std::vector<int32_t>(count * channels, 0);
  std::vector<int32_t> out;
  out.reserve(count * channels);
  for (uint64_t i = first; i < first + count; ++i)
    for (uint32_t c = 0; c < channels; ++c) out.push_back(sine(i, c, sampleRate, bitsPerSample));
  return out;
}

std::vector<int32_t> FlacFileMaker::samples() const {
  return block(0, frames);
}

FlacLayout FlacFileMaker::write(const std::wstring& path) const {
  std::unique_ptr<std::FILE, File> file(_wfopen(path.c_str(), L"w+b"));
  if (!file) throw std::runtime_error("cannot make the FLAC file");
  std::unique_ptr<FLAC__StreamEncoder, Encoder> encoder(FLAC__stream_encoder_new());
  if (!encoder) throw std::runtime_error("FLAC encoder: cannot make one");
  FLAC__StreamEncoder* e = encoder.get();

  // The subset of the format that every decoder must play knows only these widths, and
  // frames of at most 4,608 samples (16,384 above 48 kHz).
  const bool subset = bitsPerSample % 4 == 0 && bitsPerSample >= 8 && bitsPerSample <= 24 &&
                      (blockSize == 0 || FLAC__format_blocksize_is_subset(blockSize, sampleRate));
  check(FLAC__stream_encoder_set_verify(e, true) &&
            FLAC__stream_encoder_set_streamable_subset(e, subset) &&
            FLAC__stream_encoder_set_channels(e, channels) &&
            FLAC__stream_encoder_set_bits_per_sample(e, bitsPerSample) &&
            FLAC__stream_encoder_set_sample_rate(e, sampleRate) &&
            FLAC__stream_encoder_set_compression_level(e, 5) &&
            (blockSize == 0 || FLAC__stream_encoder_set_blocksize(e, blockSize)) &&
            FLAC__stream_encoder_set_total_samples_estimate(e, totalSamples ? frames : 0),
        e, "settings");

  Output out{file.get(), {}};
  // Without a way to seek back the encoder cannot fill in the total (nor the MD5
  // signature) at the end, and the estimate of 0 stays.
  const FLAC__StreamEncoderInitStatus init =
      FLAC__stream_encoder_init_stream(e, writeBytes, totalSamples ? seekTo : nullptr,
                                       totalSamples ? tellAt : nullptr, nullptr, &out);
  if (init != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    throw std::runtime_error(std::string("FLAC encoder: init: ") +
                             FLAC__StreamEncoderInitStatusString[init]);

  for (uint64_t first = 0; first < frames; first += kBlockFrames) {
    const uint64_t count = std::min(kBlockFrames, frames - first);
    const std::vector<int32_t> samples = block(first, count);
    check(FLAC__stream_encoder_process_interleaved(e, samples.data(), uint32_t(count)), e,
          "process");
  }
  check(FLAC__stream_encoder_finish(e), e, "finish");
  if (out.failed || std::fflush(file.get()) != 0)
    throw std::runtime_error("cannot write the FLAC file");
  return out.layout;
}

void truncateFile(const std::wstring& path, uint64_t size) {
  RawFile file(path);
  if (file.size() <= size) throw std::runtime_error("the file is not longer than that");
  file.seek(size);
  if (!SetEndOfFile(file.get())) throw std::runtime_error("cannot cut the file");
}

void damageFile(const std::wstring& path, uint64_t offset, uint64_t length) {
  RawFile file(path);
  if (offset > file.size() || length > file.size() - offset)
    throw std::runtime_error("the range does not lie within the file");
  std::vector<uint8_t> bytes(length);
  DWORD done = 0;
  file.seek(offset);
  if (!ReadFile(file.get(), bytes.data(), DWORD(length), &done, nullptr) || done != length)
    throw std::runtime_error("cannot read the file");
  for (uint8_t& byte : bytes) byte = uint8_t(~byte);
  file.seek(offset);
  if (!WriteFile(file.get(), bytes.data(), DWORD(length), &done, nullptr) || done != length)
    throw std::runtime_error("cannot write the file");
}

}  // namespace testsupport
