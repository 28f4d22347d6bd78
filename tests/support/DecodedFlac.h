#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A FLAC file as libFLAC's stream decoder reads it by itself, fed by a read callback
// alone (no seek, tell, length or end-of-file callback), for comparing a decoder of ours
// with, bit for bit.
//
//   DecodedFlac flac = decodeFlacFile(path);
//   EXPECT_EQ(flac.pcm16(), pcmReadThroughTheDll);
struct DecodedFlac {
  bool hasStreamInfo = false;  // the stream information block was read
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  uint32_t bitsPerSample = 0;
  uint64_t totalSamples = 0;  // per channel, as the stream information says; 0: unknown
  // Interleaved, at their own width, every frame in order by its own header.
  std::vector<int32_t> samples;
  std::vector<std::string> errors;  // the decoder's error reports, by their libFLAC names
  std::string endState;             // the decoder's state when it stopped, by its libFLAC name
  // Finishing found no MD5 mismatch (nothing is checked when the file has no signature).
  bool md5Matches = false;

  // The samples as 16-bit PCM: narrower samples shifted up, wider ones shifted down.
  std::vector<int16_t> pcm16() const;
};

// Decodes the whole file. Throws std::runtime_error when it cannot be opened or the
// decoder cannot be started; damage in the file is reported in the result instead.
DecodedFlac decodeFlacFile(const std::wstring& path);

}  // namespace testsupport
