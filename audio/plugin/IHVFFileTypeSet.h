#pragma once

// The file types that an audio source opens; one interface of the audio-source object
// (see IHVFAudioSource.h), reached through its QueryInterface.
//
//   IHVFFileTypeSet* types = nullptr;
//   source->QueryInterface(IID_IHVFFileTypeSet, reinterpret_cast<void**>(&types));

#include <windows.h>
#include <unknwn.h>

struct IHVFFileType;

// {B713C852-DFAB-4B74-9F82-4B4E6AF44040}
inline constexpr IID IID_IHVFFileTypeSet = {
    0xB713C852, 0xDFAB, 0x4B74, {0x9F, 0x82, 0x4B, 0x4E, 0x6A, 0xF4, 0x40, 0x40}};

struct IHVFFileTypeSet : public IUnknown {
  // Stores the number of file types through count; E_INVALIDARG for a null count.
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) = 0;

  // Stores file type number index, with a reference for the caller, through out;
  // E_INVALIDARG for an index past the count or a null out.
  virtual HRESULT STDMETHODCALLTYPE GetFileType(UINT32 index, IHVFFileType** out) = 0;
};
