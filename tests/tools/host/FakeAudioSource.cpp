// A stand-in for qbvnFLAC.dll that flac2wav's test loads by path: the same export and
// interfaces, delivering PCM of a known pattern. The name of the file in the URI picks
// what it does:
//   refused.flac   OpenStream answers HVF_E_UNSUPPORTED_URI
//   failing.flac   the second Read fails with E_FAIL and sets the error flag
//   any other      kLength bytes of 44,100 Hz 16-bit stereo, at most kMostPerRead a Read
// When it is unloaded with objects still alive it says so on standard error.
#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"
#include "tests/support/FakeAudioSource.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace {

// Sources and streams together. Counted raises it on construction and lowers it on destruction,
// and DllMain reads it when the DLL is unloaded.
std::atomic<int> alive{0};

// The size is compared first: for a text shorter than the tail the subtraction would wrap, and
// compare would throw.
bool endsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The COM counting rules, once for both objects.
class Counted {
protected:
  Counted() { ++alive; }
  // Virtual, so that the delete in release() destroys the whole Stream or Source through this
  // base.
  virtual ~Counted() { --alive; }
  ULONG addRef() { return ULONG(++count); }
  // Answers 1 however many references are left, and 0 once the object is gone. After the delete no
  // member may be touched, hence the constant.
  ULONG release() {
    if (--count > 0) return 1;
    delete this;
    return 0;
  }

private:
  // Starts at 1 for the creator, so OpenStream and HVFCreateAudioSource hand out new objects
  // without another AddRef.
  std::atomic<LONG> count{1};
};

class Stream : public IHVFAudioStream, private Counted {
public:
  explicit Stream(bool failing) : failing(failing) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The result is null already at this point, so a caller that asks for an unknown interface is
    // not left with an old pointer.
    if (iid != IID_IUnknown && iid != IID_IHVFAudioStream) return E_NOINTERFACE;
    *out = static_cast<IHVFAudioStream*>(this);
    addRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  // At the end of the data this still succeeds, with a count of 0 and the format filled in.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, UINT32 bytes, UINT32* got,
                                 UINT32 format[HVF_FORMAT_FIELDS]) override {
    if (!buffer || !got || !format) return E_INVALIDARG;
    *got = 0;
    // Reads are counted only for a failing stream. Its first Read delivers a normal piece; the
    // second leaves the count at 0 and the position where it was.
    if (failing && ++reads == 2) {
      error = true;
      return E_FAIL;
    }
    // The minimum is taken in 64 bits, and the position cannot pass kLength, so the rest does not
    // wrap. The result is at most `bytes` and fits 32 bits again.
    const UINT32 n = UINT32(std::min<UINT64>(
        {bytes, testsupport::fake::kMostPerRead, testsupport::fake::kLength - at}));
    // The pattern depends on the position in the stream, so the data is the same however the
    // caller divides its reads.
    for (UINT32 i = 0; i < n; ++i)
      static_cast<uint8_t*>(buffer)[i] = testsupport::fake::patternByte(at + i);
    at += n;
    *got = n;
    format[HVF_FORMAT_CHANNELS] = 2;
    format[HVF_FORMAT_BITS_PER_SAMPLE] = 16;
    format[HVF_FORMAT_SAMPLE_RATE] = 44100;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SkipSecond(UINT32*, UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  // 176,400 is 44,100 frames of 4 bytes. Multiplying first keeps the milliseconds: 7,056,004 bytes
  // give 40,000.
  HRESULT STDMETHODCALLTYPE GetDurationMs(UINT64* milliseconds) override {
    *milliseconds = testsupport::fake::kLength * 1000 / 176400;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetLength(UINT64* bytes) override {
    *bytes = testsupport::fake::kLength;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Method8(UINT32) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Method9(UINT32, UINT32) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Method10(UINT32* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsEnd(UINT32* end) override {
    *end = at == testsupport::fake::kLength;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HasError(UINT32* flag) override {
    *flag = error;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Method13() override { return S_OK; }

private:
  bool failing;
  bool error = false;
  int reads = 0;
  UINT64 at = 0;
};

// Copies a text with its NUL into the caller's buffer, or gives its size.
HRESULT giveText(const wchar_t* text, wchar_t** buffer, UINT32* size) {
  const UINT32 bytes = UINT32((std::wcslen(text) + 1) * sizeof(wchar_t));
  // A caller asks twice: with a null buffer for the size in bytes, then with memory of at least
  // that size. The second call does not look at `size`.
  if (!buffer) {
    *size = bytes;
    return S_OK;
  }
  std::memcpy(*buffer, text, bytes);
  return S_OK;
}

// One object answers for all three interfaces with a single count, so a file type or set that is
// still held keeps the source alive as well.
class Source : public IHVFAudioSource,
               public IHVFFileTypeSet,
               public IHVFFileType,
               private Counted {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IHVFAudioSource)
      *out = static_cast<IHVFAudioSource*>(this);
    else if (iid == IID_IHVFFileTypeSet)
      *out = static_cast<IHVFFileTypeSet*>(this);
    else if (iid == IID_IHVFFileType)
      *out = static_cast<IHVFFileType*>(this);
    else
      return E_NOINTERFACE;
    addRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  HRESULT STDMETHODCALLTYPE OpenStream(const wchar_t* uri, IHVFAudioStream** out) override {
    if (!uri || !out) return E_INVALIDARG;
    const std::wstring text = uri;
    // A text shorter than the prefix just compares unequal. The slash in the tail makes the whole
    // file name count, so "notrefused.flac" opens normally.
    if (text.compare(0, 8, L"file:///") != 0 || endsWith(text, L"/refused.flac"))
      return HVF_E_UNSUPPORTED_URI;
    *out = new (std::nothrow) Stream(endsWith(text, L"/failing.flac"));
    return *out ? S_OK : E_FAIL;
  }
  // Unlike giveText, this allocates the text itself, and the caller must free it with
  // CoTaskMemFree. The size includes the NUL.
  HRESULT STDMETHODCALLTYPE GetName(wchar_t** name, UINT32* size) override {
    static const wchar_t kName[] = L"FakeAudioSource";
    if (!name) {
      *size = sizeof kName;
      return S_OK;
    }
    *name = static_cast<wchar_t*>(CoTaskMemAlloc(sizeof kName));
    if (!*name) return E_OUTOFMEMORY;
    std::memcpy(*name, kName, sizeof kName);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFileType(UINT32 index, IHVFFileType** out) override {
    if (index != 0 || !out) return E_INVALIDARG;
    // QueryInterface adds the reference that the caller must release.
    return QueryInterface(IID_IHVFFileType, reinterpret_cast<void**>(out));
  }

  HRESULT STDMETHODCALLTYPE GetDescription(wchar_t** buffer, UINT32* size) override {
    return giveText(L"Fake FLAC", buffer, size);
  }
  HRESULT STDMETHODCALLTYPE GetExtensionCount(UINT32* count) override {
    *count = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetExtension(UINT32 index, wchar_t** buffer, UINT32* size) override {
    return giveText(index == 0 ? L".flac" : L".fla", buffer, size);
  }
};

}  // namespace

// The caller owns the one reference of the new object; null means there was no memory. C linkage
// keeps the export's name plain for a lookup by name.
extern "C" __declspec(dllexport) IHVFAudioSource* __cdecl HVFCreateAudioSource() {
  return new (std::nothrow) Source;
}

// Also runs when the process ends with the DLL still loaded. Flac2WavTest searches standard error
// for "not released", so the message must keep those words.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && alive != 0) {
    const std::string text =
        "fake plug-in: " + std::to_string(alive.load()) + " objects were not released\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
  }
  return TRUE;
}
