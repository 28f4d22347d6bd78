#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Where the parts of a FLAC file that FlacFileMaker wrote begin, so that a test can cut
// or damage it at a chosen place.
struct FlacLayout {
  uint64_t size = 0;                  // bytes in the file
  std::vector<uint64_t> frameStarts;  // offset of each audio frame, in file order
};

// Writes FLAC files with libFLAC's stream encoder: any rate, 1 to 8 channels, 4 to 32 bits
// per sample, a sine per channel (each with its own frequency and phase) or samples of
// the caller's.
//
//   FlacFileMaker maker(44100, 2, 16, 44100);
//   FlacLayout layout = maker.write(folder.path() + L"\\a.flac");
//   std::vector<int32_t> expected = maker.samples();
class FlacFileMaker {
public:
  // Throws std::invalid_argument for a zero rate, channels outside 1..8 or bits outside
  // 4..32.
  FlacFileMaker(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample, uint64_t frames);

  // Writes these interleaved samples in place of the sines; their count sets the number
  // of frames. Throws std::invalid_argument when the count is not a whole number of
  // frames or a sample lies outside the range of the bits per sample.
  FlacFileMaker& withSamples(std::vector<int32_t> interleaved);

  // Leaves the total number of samples in the stream information 0 ("unknown"): the
  // encoder writes through a stream that cannot seek back to fill it in.
  FlacFileMaker& withoutTotalSamples();

  // Silence (samples of 0) in place of the sines, cheap to make in any length.
  FlacFileMaker& withSilence();

  // Frames of this many samples per channel in place of the encoder's default (4096);
  // small blocks make many frames. Blocks longer than the subset allows (4,608 samples,
  // 16,384 above 48 kHz), up to 65,535, make a file outside the subset.
  FlacFileMaker& withBlockSize(uint32_t samplesPerFrame);

  // Writes the file, replacing one that exists. Throws std::runtime_error when the file
  // cannot be written or the encoder fails.
  FlacLayout write(const std::wstring& path) const;

  // The interleaved samples that write encodes.
  std::vector<int32_t> samples() const;

  // Sample i of channel c of the sine signal at this rate and width.
  static int32_t sine(uint64_t i, uint32_t channel, uint32_t sampleRate, uint32_t bitsPerSample);

private:
  // Interleaved samples of frames [first, first + count).
  std::vector<int32_t> block(uint64_t first, uint64_t count) const;

  uint32_t sampleRate;
  uint32_t channels;
  uint32_t bitsPerSample;
  uint64_t frames;
  std::vector<int32_t> given;
  bool totalSamples = true;
  bool silent = false;
  uint32_t blockSize = 0;
};

// Cuts the file to its first `size` bytes. Throws std::runtime_error when the file cannot
// be opened or is not longer than that.
void truncateFile(const std::wstring& path, uint64_t size);

// Inverts every bit of `length` bytes from `offset`, so that each one differs from what
// was written. Throws std::runtime_error when the file cannot be opened or the range
// does not lie within it.
void damageFile(const std::wstring& path, uint64_t offset, uint64_t length);

}  // namespace testsupport
