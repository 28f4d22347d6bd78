// qbvnflac_bench_pieces: where the plug-in's time goes. The pipeline is linked in here
// statically and timed piece by piece on the bench's files, each piece adding one layer
// to the one before, against libFLAC used directly and the real DLL.
//
// Usage: qbvnflac_bench_pieces [--runs N] [--seconds S]   (defaults: 11 runs, 60 s files)
#include <FLAC/stream_decoder.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/common/CAudioInStream.h"
#include "audio/CTVXContextAudio.h"
#include "audio/flac/source/CFLACSource.h"
#include "audio/IAudioChunk.h"
#include "audio/plugin/CFlacAudioStream.h"
#include "audio/samplerateconverter/CSampleRateConverter.h"
#include "bench/BenchFiles.h"
#include "bench/DirectDecoder.h"
#include "bench/Plugin.h"
#include "bench/Timing.h"
#include "core/memory/IMemoryManager.h"
#include "core/registry/Services.h"
#include "streams/ISeekableInStream.h"
#include "streams/IStreamManager.h"
#include "streams/IURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/TempFolder.h"
#include "text/String.h"

namespace bench {
namespace {

// 65536 bytes hold 16384 frames of 16-bit stereo at 4 bytes each. audioInStream and hostStream ask
// for this much per call, so their times differ by the layer and not by the request size.
constexpr uint32_t kReadBytes = 64 * 1024;

// Allocated once, before timing starts, so no piece pays for it. The pieces run one after another
// and only count bytes, so they can overwrite each other's data here.
std::vector<unsigned char> readBuffer(kReadBytes);

ovra::P<ovra::IURI> uriOf(const std::wstring& path) {
  return ovra::nativePathToURI(ovra::String::copyOf(path.c_str()));
}

// libFLAC reading through the stream manager's disk stream, each frame interleaved as
// the direct path does and, when given, passed to the plug-in's sample-rate converter.
struct OverStream {
  ovra::P<ovra::ISeekableInStream> in;
  // Grows to the largest block met and is then reused, so later frames cost no allocation.
  std::vector<int16_t> pcm;
  // Null when the samples are only to be interleaved; write tests it for each frame.
  ovra::P<tvx2::samplerateconverter::CSampleRateConverter> converter;
  uint64_t bytes = 0;

  // On entry *bytes is the room in the buffer, on return the count delivered. A zero or negative
  // read result becomes a count of 0 and end of stream.
  static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                            size_t* bytes, void* data) {
    auto& self = *static_cast<OverStream*>(data);
    const int32_t n = self.in->readLax(buffer, int32_t(*bytes));
    *bytes = n > 0 ? size_t(n) : 0;
    return n > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                 : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  // Reads channels 0 and 1 and narrows each sample to 16 bits, so the file must be stereo with
  // samples that fit int16_t.
  static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* data) {
    auto& self = *static_cast<OverStream*>(data);
    const uint32_t n = frame->header.blocksize;
    // The vector never shrinks, so after a short block it holds old samples past 2 * n. That is
    // why the sizes below come from n and not from pcm.size(): a block of 4096 gives 8192 samples,
    // 16384 bytes.
    if (self.pcm.size() < 2 * n) self.pcm.resize(2 * n);
    for (uint32_t i = 0; i < n; ++i) {
      self.pcm[2 * i] = int16_t(buffer[0][i]);
      self.pcm[2 * i + 1] = int16_t(buffer[1][i]);
    }
    if (self.converter) {
      ovra::P<tvx2::audio::IAudioChunk> chunk;
      self.converter->convert(chunk, self.pcm.data(), int32_t(4 * n), -1);
      // The output size has to come from the chunk: at 48000 to 44100 Hz, 4096 frames in make
      // about 3763 out, and the filter holds some back.
      self.bytes += uint64_t(chunk->getSize());
    } else {
      self.bytes += 4 * n;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  // libFLAC refuses to initialise a stream decoder without an error callback, so an empty one is
  // supplied.
  static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};

uint64_t libflacOverStream(const BenchFile& file, bool convert,
                           tvx2::audio::ITVXContextAudio* context) {
  OverStream client;
  client.in = ovra::getStreamManager()->openSeekableInStream(*uriOf(file.path),
                                                             ovra::IStreamFactory::kShareRead);
  if (convert)
    client.converter = tvx2::samplerateconverter::CSampleRateConverter::create(
        int32_t(file.rate), 2, 2, 44100, 2, 2, context->getMemoryManager(), false);
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // The chain stops at the first failure, so a null decoder is never initialised and an
  // uninitialised one never run.
  const bool decoded =
      decoder &&
      FLAC__stream_decoder_init_stream(decoder, OverStream::read, nullptr, nullptr, nullptr,
                                       nullptr, OverStream::write, nullptr, OverStream::error,
                                       &client) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_stream(decoder);
  // Deleted before the failure is thrown, so the decoder is released on both paths, and while the
  // client its callbacks point to still exists.
  if (decoder) FLAC__stream_decoder_delete(decoder);
  client.in->close();
  if (!decoded) throw std::runtime_error("libFLAC over the disk stream failed");
  // The end: what the converter's filter still holds.
  while (convert && !client.converter->isDrained()) {
    ovra::P<tvx2::audio::IAudioChunk> chunk;
    client.converter->drain(chunk, true);
    client.bytes += uint64_t(chunk->getSize());
  }
  return client.bytes;
}

// Asks for 44100 Hz whatever the file's own rate is, and returns the source already open.
ovra::P<tvx2::flac::CFLACSource> openSource(const BenchFile& file,
                                            tvx2::audio::ITVXContextAudio* context) {
  auto source = tvx2::flac::CFLACSource::create(context, ovra::String("tvx2_flac"),
                                                *uriOf(file.path), 44100, 2, 2);
  source->open();
  return source;
}

uint64_t flacSource(const BenchFile& file, tvx2::audio::ITVXContextAudio* context) {
  auto source = openSource(file, context);
  uint64_t bytes = 0;
  while (!source->isEOF()) {
    ovra::P<tvx2::audio::IAudioChunk> chunk = source->getNextAudioChunk();
    // A null chunk ends the loop as well as isEOF, so the size is never asked of a null pointer.
    if (!chunk) break;
    bytes += uint64_t(chunk->getSize());
  }
  source->close();
  return bytes;
}

uint64_t audioInStream(const BenchFile& file, tvx2::audio::ITVXContextAudio* context) {
  auto source = openSource(file, context);
  // Declared after source and so destroyed before it; the source outlives the stream that reads
  // from it.
  auto in = tvx2::common::CAudioInStream::create(context, source.get());
  uint64_t bytes = 0;
  // The last read may be short, so the returned count is added and not the size asked for.
  for (int32_t n; (n = in->readLax(readBuffer.data(), int32_t(kReadBytes))) > 0;)
    bytes += uint64_t(n);
  return bytes;
}

uint64_t hostStream(const BenchFile& file) {
  CFlacAudioStream* stream = new CFlacAudioStream;
  uint64_t bytes = 0;
  // If open fails, no read is made and the piece reports 0 bytes.
  if (stream->open(file.path.c_str())) {
    UINT32 got = 0, format[HVF_FORMAT_FIELDS];
    while (SUCCEEDED(stream->Read(readBuffer.data(), kReadBytes, &got, format)) && got > 0)
      bytes += got;
  }
  // The object is reference counted: this gives up the reference held since new, in place of a
  // delete.
  stream->Release();
  return bytes;
}

struct Piece {
  Piece(const char* name, std::function<uint64_t()> run) : name(name), run(std::move(run)) {}
  const char* name;
  std::function<uint64_t()> run;
  // Milliseconds, one entry for each counted run.
  std::vector<double> times;
  // From the latest run; printed so that a layer delivering a different amount shows up beside its
  // time.
  uint64_t bytes = 0;
};

void timePieces(const BenchFile& file, std::vector<Piece>& pieces, int runs) {
  // Each run starts one piece further on: a place in the order (the first after the
  // last file's runs, say) favours no piece.
  for (int r = -1; r < runs; ++r)
    for (size_t k = 0; k < pieces.size(); ++k) {
      // With 6 pieces, r = -1 starts at piece 0, r = 0 at piece 1, and r = 5 is back at piece 0.
      Piece& piece = pieces[(k + size_t(r + 1)) % pieces.size()];
      Stopwatch watch;
      piece.bytes = piece.run();
      const double ms = watch.ms();
      // Run -1 is a warm-up: it executes each piece but its time is dropped.
      if (r >= 0) piece.times.push_back(ms);
    }
  std::printf("  %s (%.0f s, %.0f kbit/s)\n", file.name.c_str(), file.seconds(),
              file.kilobitsPerSecond());
  // The first piece is the baseline of all the ratios, so pieces must not be empty and runs must
  // be at least 1.
  const double base = spreadOf(pieces.front().times).median;
  double previous = base;
  for (const Piece& piece : pieces) {
    const Spread s = spreadOf(piece.times);
    // With a base of 100 ms, a median of 125 ms prints ratio 0.800. The first line compares with
    // itself: +0.00 ms, ratio 1.000.
    std::printf(
        "    %-48s %8.2f ms (%.2f..%.2f)  +%6.2f ms on the line above, ratio %.3f  "
        "[%llu bytes]\n",
        piece.name, s.median, s.least, s.most, s.median - previous, base / s.median,
        static_cast<unsigned long long>(piece.bytes));
    previous = s.median;
  }
  // The last line is the DLL's.
  const double ratio = base / spreadOf(pieces.back().times).median;
  std::printf("    target for the DLL: ratio %.2f, %s\n", file.targetRatio(),
              ratio >= file.targetRatio() ? "met" : "MISSED");
  std::fflush(stdout);
}

int run(int runs, double seconds) {
  // Declared first and so destroyed last, after the plug-in and the context that work on its
  // files.
  testsupport::TempFolder folder;
  std::vector<BenchFile> files;
  files.push_back(
      makeBenchFile(folder.path() + L"\\music44.flac", 44100, seconds, Signal::kTonesWithNoise));
  files.push_back(makeBenchFile(folder.path() + L"\\tones44.flac", 44100, seconds, Signal::kTones));
  files.push_back(
      makeBenchFile(folder.path() + L"\\music48.flac", 48000, seconds, Signal::kTonesWithNoise));
  for (const BenchFile& file : files) warmFileCache(file.path);

  // Constructed ahead of the timed loops, so this set-up is not counted in a piece's time.
  Plugin plugin(besideProgram(L"qbvnFLAC.dll"));
  const ovra::P<tvx2::audio::ITVXContextAudio> context = tvx2::audio::createTVXContextAudio();
  std::printf(
      "qbvnflac_bench_pieces: medians of %d runs (least..most); Read of %u KiB; ratio = "
      "direct libFLAC time / the line's time\n",
      runs, kReadBytes / 1024);
  for (const BenchFile& file : files) {
    const bool resampled = file.rate != 44100;
    std::vector<Piece> pieces;
    // The lambdas capture by reference, which holds because timePieces runs them within this same
    // iteration. For the 48 kHz file this baseline resamples while the next piece does not, so
    // that line's difference can be negative.
    pieces.emplace_back(resampled ? "libFLAC + swr_convert directly" : "libFLAC directly",
                        [&] { return decodeDirect(file.path, false).bytes; });
    pieces.emplace_back(
        resampled ? "libFLAC over the disk stream, not resampled" : "libFLAC over the disk stream",
        [&] { return libflacOverStream(file, false, context.get()); });
    if (resampled)
      pieces.emplace_back("  + CSampleRateConverter per frame",
                          [&] { return libflacOverStream(file, true, context.get()); });
    pieces.emplace_back("CFLACSource chunks", [&] { return flacSource(file, context.get()); });
    pieces.emplace_back("  + CAudioInStream reads",
                        [&] { return audioInStream(file, context.get()); });
    pieces.emplace_back("  + CFlacAudioStream (linked in)", [&] { return hostStream(file); });
    // Has to stay last: timePieces takes the final piece for the DLL when it checks the target.
    pieces.emplace_back("  qbvnFLAC.dll",
                        [&] { return plugin.decode(fileUri(file.path), readBuffer, false).bytes; });
    timePieces(file, pieces, runs);
  }
  return 0;
}

}  // namespace
}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  int runs = 11;
  double seconds = 60;
  // Arguments are taken in pairs: an option without a value is ignored, and so is an unknown name
  // together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    // _wtoi gives 0 for text that is no number, so "--runs abc" means 1 run.
    if (std::wcscmp(argv[i], L"--runs") == 0) runs = std::max(1, _wtoi(argv[i + 1]));
    if (std::wcscmp(argv[i], L"--seconds") == 0) seconds = std::max(2.0, _wtof(argv[i + 1]));
  }
  try {
    return bench::run(runs, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qbvnflac_bench_pieces: %s\n", e.what());
    return 1;
  }
}
