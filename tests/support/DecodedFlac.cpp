#include "tests/support/DecodedFlac.h"

#include <FLAC/stream_decoder.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct Decoder {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

struct File {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Input {
  std::FILE* file;
  DecodedFlac& out;
};

FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                        size_t* bytes, void* data) {
  std::FILE* file = static_cast<Input*>(data)->file;
  *bytes = std::fread(buffer, 1, *bytes, file);
  if (*bytes > 0) return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  return std::ferror(file) ? FLAC__STREAM_DECODER_READ_STATUS_ABORT
                           : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
  std::vector<int32_t>& samples = static_cast<Input*>(data)->out.samples;
  // Each frame by its own header, so that a frame unlike the stream shows as it is.
  for (uint32_t i = 0; i < frame->header.blocksize; ++i)
    for (uint32_t c = 0; c < frame->header.channels; ++c) samples.push_back(buffer[c][i]);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void readMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  DecodedFlac& out = static_cast<Input*>(data)->out;
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  out.hasStreamInfo = true;
  out.sampleRate = info.sample_rate;
  out.channels = info.channels;
  out.bitsPerSample = info.bits_per_sample;
  out.totalSamples = info.total_samples;
}

void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
  static_cast<Input*>(data)->out.errors.push_back(FLAC__StreamDecoderErrorStatusString[status]);
}

}  // namespace

std::vector<int16_t> DecodedFlac::pcm16() const {
  std::vector<int16_t> out;
  out.reserve(samples.size());
  for (int32_t sample : samples)
    out.push_back(int16_t(bitsPerSample <= 16 ? sample * (int32_t(1) << (16 - bitsPerSample))
                                              : sample >> (bitsPerSample - 16)));
  return out;
}

DecodedFlac decodeFlacFile(const std::wstring& path) {
  std::unique_ptr<std::FILE, File> file(_wfopen(path.c_str(), L"rb"));
  if (!file) throw std::runtime_error("cannot open the FLAC file");
  std::unique_ptr<FLAC__StreamDecoder, Decoder> decoder(FLAC__stream_decoder_new());
  if (!decoder) throw std::runtime_error("FLAC decoder: cannot make one");
  FLAC__StreamDecoder* d = decoder.get();

  DecodedFlac out;
  Input in{file.get(), out};
  FLAC__stream_decoder_set_md5_checking(d, true);
  const FLAC__StreamDecoderInitStatus init = FLAC__stream_decoder_init_stream(
      d, readBytes, nullptr, nullptr, nullptr, nullptr, writeFrame, readMetadata, noteError, &in);
  if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    throw std::runtime_error(std::string("FLAC decoder: init: ") +
                             FLAC__StreamDecoderInitStatusString[init]);
  FLAC__stream_decoder_process_until_end_of_stream(d);
  out.endState = FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(d)];
  out.md5Matches = FLAC__stream_decoder_finish(d);
  return out;
}

}  // namespace testsupport
