#pragma once

#include <windows.h>

#include <atomic>

#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"

// The audio-source object that the plug-in's export hands to the host: one object with
// one count behind its three interfaces, describing the one file type it opens (FLAC,
// ".flac") and opening "file:" URIs of such files as CFlacAudioStream objects, which
// live on their own. No exception leaves any operation: a null pointer from the host
// gives E_INVALIDARG and writes nothing, a stream that cannot be made or opened E_FAIL.
//
//   IHVFAudioSource* source = new (std::nothrow) CFlacAudioSource;  // count 1
//   source->OpenStream(L"file:///C:/Music/a.flac", &stream);
class CFlacAudioSource : public IHVFAudioSource, public IHVFFileTypeSet, public IHVFFileType {
public:
  CFlacAudioSource() = default;
  CFlacAudioSource(const CFlacAudioSource&) = delete;
  CFlacAudioSource& operator=(const CFlacAudioSource&) = delete;

  // IUnknown, shared by the three interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // 1 while references remain, 0 when it destroyed the object.
  ULONG STDMETHODCALLTYPE Release() override;

  // IHVFAudioSource.
  HRESULT STDMETHODCALLTYPE OpenStream(const wchar_t* uri, IHVFAudioStream** out) override;
  // E_OUTOFMEMORY, storing nothing, when CoTaskMemAlloc gives no memory.
  HRESULT STDMETHODCALLTYPE GetName(wchar_t** name, UINT32* size) override;

  // IHVFFileTypeSet.
  HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override;
  HRESULT STDMETHODCALLTYPE GetFileType(UINT32 index, IHVFFileType** out) override;

  // IHVFFileType.
  HRESULT STDMETHODCALLTYPE GetDescription(wchar_t** buffer, UINT32* size) override;
  HRESULT STDMETHODCALLTYPE GetExtensionCount(UINT32* count) override;
  // The index is not looked at: there is one extension.
  HRESULT STDMETHODCALLTYPE GetExtension(UINT32 index, wchar_t** buffer, UINT32* size) override;

private:
  // Destroyed by the Release that brings the count to 0.
  virtual ~CFlacAudioSource() = default;

  std::atomic<LONG> count{1};
};
