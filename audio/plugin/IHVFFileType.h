#pragma once

// One file type that an audio source opens: a description and its file-name
// extensions. The texts are asked for in two calls: first with a null buffer for their
// size in bytes, NUL included, then with a buffer of that size, which the caller owns.
//
//   UINT32 size = 0;
//   type->GetDescription(nullptr, &size);
//   std::vector<wchar_t> text(size / sizeof(wchar_t));
//   wchar_t* buffer = text.data();
//   type->GetDescription(&buffer, &size);

#include <windows.h>
#include <unknwn.h>

// {E7E27666-421A-4191-84E9-6D2401E8BD13}
inline constexpr IID IID_IHVFFileType = {
    0xE7E27666, 0x421A, 0x4191, {0x84, 0xE9, 0x6D, 0x24, 0x01, 0xE8, 0xBD, 0x13}};

struct IHVFFileType : public IUnknown {
  // With a null buffer, stores the description's size in bytes through size. Otherwise
  // *buffer is the address of the caller's buffer of at least that size, and the
  // description with its NUL is copied into it; size is not written.
  virtual HRESULT STDMETHODCALLTYPE GetDescription(wchar_t** buffer, UINT32* size) = 0;

  // Stores the number of extensions through count; E_INVALIDARG for a null count.
  virtual HRESULT STDMETHODCALLTYPE GetExtensionCount(UINT32* count) = 0;

  // Extension number index, with its leading ".", by the protocol of GetDescription.
  virtual HRESULT STDMETHODCALLTYPE GetExtension(UINT32 index, wchar_t** buffer, UINT32* size) = 0;
};
