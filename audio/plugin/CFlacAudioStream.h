#pragma once

#include <windows.h>

#include <atomic>

#include "audio/plugin/IHVFAudioStream.h"
#include "core/object/P.h"

namespace ovra {
class IURI;
}
namespace tvx2::audio {
class ITVXContextAudio;
}
namespace tvx2::common {
class CAudioInStream;
class IAudioSource;
}  // namespace tvx2::common

// The stream that CFlacAudioSource::OpenStream hands to the host: the PCM of one FLAC
// file as 44,100 Hz 16-bit stereo, decoded by a FLAC source read through an audio input
// stream, both on a media context of the stream's own. Reset builds a new source and
// audio input stream on the same file and context. No exception leaves any operation: a
// null pointer from the host gives E_INVALIDARG and changes nothing; a failure of the
// pipeline, or an operation that needs one while there is none, gives E_FAIL and sets
// the error flag, which only a successful Reset clears.
//
//   CFlacAudioStream* stream = new CFlacAudioStream;  // count 1, no pipeline
//   if (!stream->open(L"C:\\Music\\a.flac")) stream->Release();
class CFlacAudioStream : public IHVFAudioStream {
public:
  CFlacAudioStream();
  CFlacAudioStream(const CFlacAudioStream&) = delete;
  CFlacAudioStream& operator=(const CFlacAudioStream&) = delete;

  // Opens the FLAC file at this Windows path: its "file" URI, a new media context and the
  // pipeline. False, with the error flag set, when the file cannot be opened as a FLAC
  // stream. Throws what making the URI or the media context throws (ovra::CException,
  // std::bad_alloc).
  bool open(const wchar_t* path);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // 1 while references remain, 0 when it destroyed the object and with it the pipeline.
  ULONG STDMETHODCALLTYPE Release() override;

  // A request above 2,147,483,647 bytes reads at most that many.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, UINT32 bytes, UINT32* got,
                                 UINT32 format[HVF_FORMAT_FIELDS]) override;
  HRESULT STDMETHODCALLTYPE SkipSecond(UINT32* got, UINT32 format[HVF_FORMAT_FIELDS]) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE GetDurationMs(UINT64* milliseconds) override;
  HRESULT STDMETHODCALLTYPE GetLength(UINT64* bytes) override;
  HRESULT STDMETHODCALLTYPE Method8(UINT32 unused) override;
  HRESULT STDMETHODCALLTYPE Method9(UINT32 unused1, UINT32 unused2) override;
  HRESULT STDMETHODCALLTYPE Method10(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE IsEnd(UINT32* end) override;
  HRESULT STDMETHODCALLTYPE HasError(UINT32* error) override;
  HRESULT STDMETHODCALLTYPE Method13() override;

private:
  virtual ~CFlacAudioStream();

  // A new FLAC source, opened, and a new audio input stream over it, put in place of the
  // old ones only when all of that worked; false with the error flag set otherwise.
  bool buildPipeline();
  // Read and SkipSecond: `transfer` moves the bytes through the audio input stream and
  // returns their count.
  template <class Transfer>
  HRESULT deliver(UINT32* got, UINT32 format[HVF_FORMAT_FIELDS], Transfer transfer);
  // E_FAIL with the error flag set.
  HRESULT failed();

  std::atomic<LONG> count{1};
  bool errorFlag = false;
  ovra::P<tvx2::common::CAudioInStream> audioInStream;
  // The source that audioInStream reads, for its format and duration; replaced with it.
  ovra::P<tvx2::common::IAudioSource> source;
  ovra::P<tvx2::audio::ITVXContextAudio> context;
  ovra::P<ovra::IURI> uri;
};
