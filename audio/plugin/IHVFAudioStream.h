#pragma once

// The PCM of one opened file, as IHVFAudioSource::OpenStream hands it out. Every read
// reports the format of the bytes it delivered in a format triple. No operation throws:
// a failure returns a failed HRESULT and sets an error flag, which HasError reports and
// only a successful Reset clears.
//
//   UINT32 got = 0, format[HVF_FORMAT_FIELDS];
//   while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got, format)) && got > 0) ...

#include <windows.h>
#include <unknwn.h>

// {23800105-7C05-4727-B752-FE18CFF3C554}
inline constexpr IID IID_IHVFAudioStream = {
    0x23800105, 0x7C05, 0x4727, {0xB7, 0x52, 0xFE, 0x18, 0xCF, 0xF3, 0xC5, 0x54}};

// The places in the format triple that Read and SkipSecond fill.
enum HVFFormatField : UINT32 {
  HVF_FORMAT_CHANNELS = 0,
  HVF_FORMAT_BITS_PER_SAMPLE = 1,
  HVF_FORMAT_SAMPLE_RATE = 2,
  HVF_FORMAT_FIELDS = 3
};

struct IHVFAudioStream : public IUnknown {
  // Reads up to bytes bytes of interleaved little-endian PCM into buffer, stores their
  // number through got and their format through format. 0 bytes with S_OK: the end.
  virtual HRESULT STDMETHODCALLTYPE Read(void* buffer, UINT32 bytes, UINT32* got,
                                         UINT32 format[HVF_FORMAT_FIELDS]) = 0;

  // Skips one second of the PCM (less at the end); got and format as for Read.
  virtual HRESULT STDMETHODCALLTYPE SkipSecond(UINT32* got, UINT32 format[HVF_FORMAT_FIELDS]) = 0;

  // Starts again at the beginning of the file.
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

  // The duration of the file in milliseconds.
  virtual HRESULT STDMETHODCALLTYPE GetDurationMs(UINT64* milliseconds) = 0;

  // The length of the whole PCM in bytes.
  virtual HRESULT STDMETHODCALLTYPE GetLength(UINT64* bytes) = 0;

  // Slots the host interface reserves; they do nothing and return S_OK.
  virtual HRESULT STDMETHODCALLTYPE Method8(UINT32 unused) = 0;
  virtual HRESULT STDMETHODCALLTYPE Method9(UINT32 unused1, UINT32 unused2) = 0;

  // Stores 0 through value.
  virtual HRESULT STDMETHODCALLTYPE Method10(UINT32* value) = 0;

  // Stores 1 through end when all the PCM has been delivered, else 0.
  virtual HRESULT STDMETHODCALLTYPE IsEnd(UINT32* end) = 0;

  // Stores 1 through error when an operation failed since the last successful Reset.
  virtual HRESULT STDMETHODCALLTYPE HasError(UINT32* error) = 0;

  // A slot the host interface reserves; does nothing and returns S_OK.
  virtual HRESULT STDMETHODCALLTYPE Method13() = 0;
};
