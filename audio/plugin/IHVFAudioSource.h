#pragma once

// The audio-source object that qbvnFLAC.dll's only export hands out. A host needs this
// header and its three siblings, nothing else of the project: it loads the DLL, calls
// the export and works through the interfaces alone, following COM's rules for
// IUnknown (every interface pointer handed out carries a reference; Release returns 1
// while references remain and 0 when it destroyed the object).
//
//   auto create = reinterpret_cast<HVFCreateAudioSourceFn>(
//       GetProcAddress(module, HVF_CREATE_AUDIO_SOURCE_EXPORT));
//   IHVFAudioSource* source = create();

#include <windows.h>
#include <unknwn.h>

struct IHVFAudioStream;

// {79B7606B-1E60-4BE7-ACCD-1D2D3C0178A8}
inline constexpr IID IID_IHVFAudioSource = {
    0x79B7606B, 0x1E60, 0x4BE7, {0xAC, 0xCD, 0x1D, 0x2D, 0x3C, 0x01, 0x78, 0xA8}};

// OpenStream's answer to a URI that is not a "file:" URI of a ".flac" file.
inline constexpr HRESULT HVF_E_UNSUPPORTED_URI = static_cast<HRESULT>(0x80044242UL);

// QueryInterface gives IHVFAudioSource for IID_IUnknown and IID_IHVFAudioSource, and the
// same object's IHVFFileTypeSet and IHVFFileType for theirs.
struct IHVFAudioSource : public IUnknown {
  // Opens the "file:" URI of a ".flac" file and stores the new stream, with one
  // reference for the caller, through out. HVF_E_UNSUPPORTED_URI for another scheme or
  // extension; E_FAIL when the file cannot be opened as a FLAC stream.
  virtual HRESULT STDMETHODCALLTYPE OpenStream(const wchar_t* uri, IHVFAudioStream** out) = 0;

  // With a null name, stores the size of the name in bytes, its NUL included, through
  // size. Otherwise stores through name a copy of the name made with CoTaskMemAlloc,
  // which the caller frees with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetName(wchar_t** name, UINT32* size) = 0;
};

// The export: named HVF_CREATE_AUDIO_SOURCE_EXPORT, no arguments, the C calling
// convention. It returns a new audio source holding one reference, or null.
typedef IHVFAudioSource*(__cdecl* HVFCreateAudioSourceFn)();

inline constexpr char HVF_CREATE_AUDIO_SOURCE_EXPORT[] = "HVFCreateAudioSource";
