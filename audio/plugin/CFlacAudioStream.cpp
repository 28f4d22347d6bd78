#include "audio/plugin/CFlacAudioStream.h"

#include <cstdint>
#include <limits>

#include "audio/common/CAudioInStream.h"
#include "audio/common/IAudioSource.h"
#include "audio/CTVXContextAudio.h"
#include "audio/flac/source/CFLACSource.h"
#include "audio/ITVXContextAudio.h"
#include "streams/IURI.h"
#include "streams/win32/NativePaths.h"
#include "text/String.h"

namespace {

// What the host is given, whatever the file holds.
constexpr int32_t kSampleRate = 44100;
constexpr int32_t kChannels = 2;
constexpr int32_t kBytesPerSample = 2;
constexpr int32_t kBytesPerSecond = kSampleRate * kChannels * kBytesPerSample;

}  // namespace

CFlacAudioStream::CFlacAudioStream() = default;

CFlacAudioStream::~CFlacAudioStream() = default;

bool CFlacAudioStream::open(const wchar_t* path) {
  uri = ovra::nativePathToURI(ovra::String::copyOf(path));
  context = tvx2::audio::createTVXContextAudio();
  if (!context) return false;
  return buildPipeline();
}

bool CFlacAudioStream::buildPipeline() {
  try {
    const auto flac = ovra::P<tvx2::flac::CFLACSource>::adopt(new tvx2::flac::CFLACSource(
        context.get(), ovra::String("tvx2_flac"), *uri, kSampleRate, kChannels, kBytesPerSample));
    flac->open();
    auto in = ovra::P<tvx2::common::CAudioInStream>::adopt(
        new tvx2::common::CAudioInStream(context.get(), flac.get()));
    // The old stream goes first: it closes the old source, whose file is then released.
    audioInStream = std::move(in);
    source = flac;
    return true;
  } catch (...) {
    errorFlag = true;
    return false;
  }
}

HRESULT CFlacAudioStream::failed() {
  errorFlag = true;
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IHVFAudioStream)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IHVFAudioStream*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE CFlacAudioStream::AddRef() {
  return ULONG(++count);
}

ULONG STDMETHODCALLTYPE CFlacAudioStream::Release() {
  if (--count > 0) return 1;
  delete this;
  return 0;
}

template <class Transfer>
HRESULT CFlacAudioStream::deliver(UINT32* got, UINT32 format[HVF_FORMAT_FIELDS],
                                  Transfer transfer) {
  if (!got || !format) return E_INVALIDARG;
  *got = 0;
  try {
    if (!audioInStream) return failed();
    const int32_t n = transfer();
    if (n < 0) return failed();
    const UINT32 channels = UINT32(source->getChannels());
    const UINT32 bits = UINT32(source->getBytesPerSample() * 8);
    const UINT32 rate = UINT32(source->getSampleRate());
    *got = UINT32(n);
    format[HVF_FORMAT_CHANNELS] = channels;
    format[HVF_FORMAT_BITS_PER_SAMPLE] = bits;
    format[HVF_FORMAT_SAMPLE_RATE] = rate;
    return S_OK;
  } catch (...) {
    return failed();
  }
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Read(void* buffer, UINT32 bytes, UINT32* got,
                                                 UINT32 format[HVF_FORMAT_FIELDS]) {
  if (!buffer) return E_INVALIDARG;
  const UINT32 most = UINT32(std::numeric_limits<int32_t>::max());
  return deliver(got, format, [&] {
    return audioInStream->readLax(buffer, int32_t(bytes < most ? bytes : most));
  });
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::SkipSecond(UINT32* got,
                                                       UINT32 format[HVF_FORMAT_FIELDS]) {
  return deliver(got, format, [&] { return audioInStream->skipLax(kBytesPerSecond); });
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Reset() {
  if (!buildPipeline()) return E_FAIL;
  errorFlag = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::GetDurationMs(UINT64* milliseconds) {
  if (!milliseconds) return E_INVALIDARG;
  try {
    if (!audioInStream) return failed();
    *milliseconds = UINT64(source->getDuration() * 1000.0);
    return S_OK;
  } catch (...) {
    return failed();
  }
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::GetLength(UINT64* bytes) {
  if (!bytes) return E_INVALIDARG;
  try {
    if (!audioInStream) return failed();
    *bytes = UINT64(audioInStream->getSize());
    return S_OK;
  } catch (...) {
    return failed();
  }
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Method8(UINT32) {
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Method9(UINT32, UINT32) {
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Method10(UINT32* value) {
  if (!value) return E_INVALIDARG;
  *value = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::IsEnd(UINT32* end) {
  if (!end) return E_INVALIDARG;
  try {
    if (!audioInStream) return failed();
    *end = audioInStream->isEOF() ? 1 : 0;
    return S_OK;
  } catch (...) {
    return failed();
  }
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::HasError(UINT32* error) {
  if (!error) return E_INVALIDARG;
  *error = errorFlag ? 1 : 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioStream::Method13() {
  return S_OK;
}
