#include "audio/plugin/CFlacAudioSource.h"

#include <objbase.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "audio/plugin/CFlacAudioStream.h"
#include "audio/plugin/FlacFileUri.h"
#include "audio/plugin/IHVFAudioStream.h"

namespace {

const wchar_t kName[] = L"FlacAudioSource";
const wchar_t kDescription[] = L"FLAC";
const wchar_t kExtension[] = L".flac";

// The size protocol of the texts that the host's buffers receive: with a null buffer the
// size in bytes, NUL included; otherwise the text copied into the buffer that *buffer
// names, the size left as it is.
template <size_t N>
HRESULT deliverText(const wchar_t (&text)[N], wchar_t** buffer, UINT32* size) {
  if (!buffer) {
    if (!size) return E_INVALIDARG;
    *size = UINT32(sizeof text);
    return S_OK;
  }
  if (!*buffer) return E_INVALIDARG;
  std::memcpy(*buffer, text, sizeof text);
  return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CFlacAudioSource::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHVFAudioSource))
    *out = static_cast<IHVFAudioSource*>(this);
  else if (IsEqualIID(iid, IID_IHVFFileTypeSet))
    *out = static_cast<IHVFFileTypeSet*>(this);
  else if (IsEqualIID(iid, IID_IHVFFileType))
    *out = static_cast<IHVFFileType*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE CFlacAudioSource::AddRef() {
  return ULONG(++count);
}

ULONG STDMETHODCALLTYPE CFlacAudioSource::Release() {
  if (--count > 0) return 1;
  delete this;
  return 0;
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::OpenStream(const wchar_t* uri, IHVFAudioStream** out) {
  if (!uri || !out) return E_INVALIDARG;
  CFlacAudioStream* stream = nullptr;
  try {
    const std::optional<std::wstring> path = flacFileUriPath(uri);
    if (!path) return HVF_E_UNSUPPORTED_URI;
    stream = new CFlacAudioStream;
    void* answer = nullptr;
    if (!stream->open(path->c_str()) ||
        FAILED(stream->QueryInterface(IID_IHVFAudioStream, &answer))) {
      stream->Release();
      return E_FAIL;
    }
    // The caller's reference is the one QueryInterface added.
    stream->Release();
    *out = static_cast<IHVFAudioStream*>(answer);
    return S_OK;
  } catch (...) {
    if (stream) stream->Release();
    return E_FAIL;
  }
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetName(wchar_t** name, UINT32* size) {
  if (!name) {
    if (!size) return E_INVALIDARG;
    *size = UINT32(sizeof kName);
    return S_OK;
  }
  void* memory = CoTaskMemAlloc(sizeof kName);
  if (!memory) return E_OUTOFMEMORY;
  std::memcpy(memory, kName, sizeof kName);
  *name = static_cast<wchar_t*>(memory);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetCount(UINT32* count) {
  return GetExtensionCount(count);
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetFileType(UINT32 index, IHVFFileType** out) {
  if (index != 0 || !out) return E_INVALIDARG;
  return QueryInterface(IID_IHVFFileType, reinterpret_cast<void**>(out));
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetDescription(wchar_t** buffer, UINT32* size) {
  return deliverText(kDescription, buffer, size);
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetExtensionCount(UINT32* count) {
  if (!count) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CFlacAudioSource::GetExtension(UINT32, wchar_t** buffer, UINT32* size) {
  return deliverText(kExtension, buffer, size);
}
