#include "bench/DirectDecoder.h"

#include <FLAC/stream_decoder.h>
#include <windows.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <stdexcept>
#include <vector>

#include "bench/Plugin.h"
#include "bench/Timing.h"

namespace bench {

namespace {

constexpr int kOutRate = 44100;

// The decoder's client data: the frame interleaved, then resampled when the rate asks.
struct Client {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool hash = false;
  DirectRun* run = nullptr;
  std::vector<int16_t> pcm;
  std::vector<int16_t> resampled;
  SwrContext* swr = nullptr;
  uint32_t rate = 0;
  uint32_t channels = 0;
  uint32_t bits = 0;
  bool failed = false;

  void deliver(const int16_t* samples, size_t frames) {
    const size_t bytes = frames * 2 * sizeof(int16_t);
    run->bytes += bytes;
    if (hash) run->hash = fnv1a(run->hash, samples, bytes);
  }
};

FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                     const FLAC__int32* const buffer[], void* data) {
  Client& client = *static_cast<Client*>(data);
  const uint32_t n = frame->header.blocksize;
  if (frame->header.channels != 2 || frame->header.bits_per_sample != 16) {
    client.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  if (client.pcm.size() < size_t(n) * 2) client.pcm.resize(size_t(n) * 2);
  int16_t* out = client.pcm.data();
  const FLAC__int32* left = buffer[0];
  const FLAC__int32* right = buffer[1];
  for (uint32_t i = 0; i < n; ++i) {
    out[2 * i] = int16_t(left[i]);
    out[2 * i + 1] = int16_t(right[i]);
  }
  if (!client.swr) {
    client.deliver(out, n);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  const int room = swr_get_out_samples(client.swr, int(n));
  if (room < 0) {
    client.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  if (client.resampled.size() < size_t(room) * 2) client.resampled.resize(size_t(room) * 2);
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(out)};
  uint8_t* to[1] = {reinterpret_cast<uint8_t*>(client.resampled.data())};
  const int got = swr_convert(client.swr, to, room, in, int(n));
  if (got < 0) {
    client.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  client.deliver(client.resampled.data(), size_t(got));
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  Client& client = *static_cast<Client*>(data);
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  client.rate = metadata->data.stream_info.sample_rate;
  client.channels = metadata->data.stream_info.channels;
  client.bits = metadata->data.stream_info.bits_per_sample;
}

FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                   void* data) {
  Client& client = *static_cast<Client*>(data);
  DWORD got = 0;
  if (!ReadFile(client.file, buffer, DWORD(*bytes), &got, nullptr)) {
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }
  *bytes = got;
  return got ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
             : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<Client*>(data)->failed = true;
}

// The end of the input: what the filter still holds, as a host gets it with swr_convert
// and no input.
void flushResampler(Client& client) {
  const int room = 4096;
  if (client.resampled.size() < size_t(room) * 2) client.resampled.resize(size_t(room) * 2);
  for (;;) {
    uint8_t* to[1] = {reinterpret_cast<uint8_t*>(client.resampled.data())};
    const int got = swr_convert(client.swr, to, room, nullptr, 0);
    if (got < 0) throw std::runtime_error("swr_convert failed to flush");
    if (got == 0) return;
    client.deliver(client.resampled.data(), size_t(got));
  }
}

SwrContext* openResampler(int inRate) {
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &stereo, AV_SAMPLE_FMT_S16,
                          inRate, 0, nullptr) < 0)
    throw std::runtime_error("swr_alloc_set_opts2 failed");
  const bool set = av_opt_set_int(swr, "filter_size", 16, 0) >= 0 &&
                   av_opt_set_int(swr, "phase_shift", 10, 0) >= 0 &&
                   av_opt_set_int(swr, "linear_interp", 0, 0) >= 0 &&
                   av_opt_set_int(swr, "exact_rational", 0, 0) >= 0 &&
                   av_opt_set_double(swr, "cutoff", 1.0, 0) >= 0 &&
                   av_opt_set_int(swr, "filter_type", SWR_FILTER_TYPE_KAISER, 0) >= 0 &&
                   av_opt_set_double(swr, "kaiser_beta", 9.0, 0) >= 0;
  if (!set || swr_init(swr) < 0) {
    swr_free(&swr);
    throw std::runtime_error("libswresample refused the filter options");
  }
  return swr;
}

// The file, the decoder and the resampler, freed on every way out.
struct Resources {
  FLAC__StreamDecoder* decoder = nullptr;
  Client client;
  ~Resources() {
    if (decoder) FLAC__stream_decoder_delete(decoder);
    if (client.swr) swr_free(&client.swr);
    if (client.file != INVALID_HANDLE_VALUE) CloseHandle(client.file);
  }
};

}  // namespace

DirectRun decodeDirect(const std::wstring& path, bool hash) {
  DirectRun run;
  if (hash) run.hash = kFnvStart;
  Stopwatch watch;
  {
    Resources r;
    r.client.hash = hash;
    r.client.run = &run;
    r.decoder = FLAC__stream_decoder_new();
    if (!r.decoder) throw std::runtime_error("FLAC__stream_decoder_new failed");
    r.client.file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r.client.file == INVALID_HANDLE_VALUE)
      throw std::runtime_error("cannot open the FLAC file");
    if (FLAC__stream_decoder_init_stream(r.decoder, read, nullptr, nullptr, nullptr, nullptr, write,
                                         metadata, error,
                                         &r.client) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
      throw std::runtime_error("FLAC__stream_decoder_init_stream failed");
    if (!FLAC__stream_decoder_process_until_end_of_metadata(r.decoder) || r.client.failed)
      throw std::runtime_error("libFLAC cannot read the metadata");
    if (r.client.channels != 2 || r.client.bits != 16)
      throw std::runtime_error("not a 16-bit stereo FLAC file");
    if (r.client.rate != kOutRate) r.client.swr = openResampler(int(r.client.rate));
    run.openMs = watch.ms();
    if (!FLAC__stream_decoder_process_until_end_of_stream(r.decoder) || r.client.failed)
      throw std::runtime_error("libFLAC failed to decode the file");
    FLAC__stream_decoder_finish(r.decoder);
    if (r.client.swr) flushResampler(r.client);
  }
  run.totalMs = watch.ms();
  return run;
}

const char* directFilterText() {
  return "filter_size 16, phase_shift 10, linear_interp 0, exact_rational 0, cutoff 1.0, "
         "Kaiser beta 9";
}

}  // namespace bench
