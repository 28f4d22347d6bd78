// The audio-source object of the real qbvnFLAC.dll, loaded as a host loads it: the
// export, the interfaces and their rules, the texts and their sizes, which URIs
// OpenStream takes, and null pointers from the host.
#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"

#include "tests/support/FlacFileMaker.h"
#include "tests/support/Plugin.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using host::Ref;
using testsupport::fileUri;
using testsupport::FlacFileMaker;
using testsupport::narrow;
using testsupport::Plugin;
using testsupport::TempFolder;

// The parts of the loaded module's PE image that the tests read.
template <class T>
const T* at(HMODULE module, DWORD rva) {
  // An HMODULE is the address at which the module is mapped, and an RVA is an offset from that
  // address, so adding the two needs no section lookup. This holds for a loaded module, not for
  // the raw bytes of a DLL file.
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(module) + rva);
}

// The DOS header at offset 0 says in e_lfanew where the NT headers begin. The entry must be one of
// the IMAGE_DIRECTORY_ENTRY_ indices, as nothing here checks its range. The reference points into
// the mapped image and is valid only while the module stays loaded.
const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int entry) {
  const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
  return at<IMAGE_NT_HEADERS>(module, dos->e_lfanew)->OptionalHeader.DataDirectory[entry];
}

// The names of the DLLs that the module imports from.
std::vector<std::string> importedDlls(HMODULE module) {
  std::vector<std::string> names;
  const auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(
      module, directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
  // The import table carries no count: a descriptor whose Name is 0 ends it. Name is itself an
  // RVA, which at() turns into the text's address.
  for (; descriptor->Name != 0; ++descriptor) names.push_back(at<char>(module, descriptor->Name));
  return names;
}

// Points the module's import of `function` from `dll` at `replacement` for the life of
// the object, so that a test can make a system function fail inside the DLL.
class ImportReplacement {
public:
  // Finds the table slot through which the module calls the function, then swaps the address in
  // it. If there is no such import it throws before anything is changed, and since the destructor
  // of a half-built object does not run, a null slot is never written through.
  ImportReplacement(HMODULE module, const char* dll, const char* function, void* replacement) {
    const auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(
        module, directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    // The check of slot ends the outer loop once the inner one has found the function, because the
    // break below leaves only the inner loop.
    for (; descriptor->Name != 0 && !slot; ++descriptor) {
      // DLL names are compared without regard to case, function names further down with it, as
      // Windows itself does.
      if (_stricmp(at<char>(module, descriptor->Name), dll) != 0) continue;
      // Two parallel arrays describe the imports of one DLL. The loader has overwritten those at
      // FirstThunk with addresses, so the names must come from OriginalFirstThunk; both pointers
      // advance together so that a name and its address keep the same index.
      const auto* names = at<IMAGE_THUNK_DATA>(module, descriptor->OriginalFirstThunk);
      auto* addresses =
          const_cast<IMAGE_THUNK_DATA*>(at<IMAGE_THUNK_DATA>(module, descriptor->FirstThunk));
      for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
        // An import by ordinal has no name record. Its value is an ordinal and not an RVA, so
        // following it as an address would read at a meaningless place.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, DWORD(names->u1.AddressOfData));
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          slot = reinterpret_cast<void**>(&addresses->u1.Function);
          break;
        }
      }
    }
    if (!slot) throw std::runtime_error(std::string("no import of ") + function);
    original = exchange(replacement);
  }
  // Puts the real function back. The object must go before the module is unloaded, which a local
  // variable in a test does, as the fixture's plugin outlives the test body.
  ~ImportReplacement() { exchange(original); }
  ImportReplacement(const ImportReplacement&) = delete;
  ImportReplacement& operator=(const ImportReplacement&) = delete;

private:
  // Stores the value in the slot and returns what was there, so that the constructor and the
  // destructor can share it. Import addresses may lie on a read-only page, where a plain write
  // would fault, hence the change of protection around it.
  void* exchange(void* value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* old = *slot;
    *slot = value;
    // Restores the protection saved above. VirtualProtect fails without a place for the previous
    // protection, so the same variable is passed again although its new value is not used.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return old;
  }

  void** slot = nullptr;
  void* original = nullptr;
};

// Has the signature and calling convention of CoTaskMemAlloc, because the DLL calls it through the
// replaced slot as if it were that function.
LPVOID WINAPI noMemory(SIZE_T) {
  return nullptr;
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves only this helper, and the
// calling test goes on with the failure recorded.
void writeText(const std::wstring& path, const char* text) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(nullptr, file);
  std::fputs(text, file);
  std::fclose(file);
}

// A call of OpenStream on a thread of its own, so that the test can see it block.
struct OpenCall {
  IHVFAudioSource* source;
  std::wstring uri;
  // Starts as a value that the pipe test does not expect, so a call that never returned cannot
  // pass for one that failed with E_FAIL.
  HRESULT result = S_FALSE;
  IHVFAudioStream* stream = nullptr;

  // The thread works on the caller's object without copying it, so the object must live until the
  // thread has ended.
  static DWORD WINAPI run(void* argument) {
    auto* call = static_cast<OpenCall*>(argument);
    call->result = call->source->OpenStream(call->uri.c_str(), &call->stream);
    return 0;
  }
};

class CFlacAudioSourceTest : public ::testing::Test {
protected:
  CFlacAudioSourceTest() : source(plugin.createSource()) {}

  // The answer of OpenStream for this URI; a stream it gives is released at once. Checks
  // that nothing is stored through out unless the result is S_OK.
  HRESULT open(const std::wstring& uri) {
    // A marker that is neither null nor a real object. It is only compared, never followed, and so
    // tells "left alone" apart from "set to null".
    IHVFAudioStream* const untouched = reinterpret_cast<IHVFAudioStream*>(uintptr_t(0x5A5A5A5A));
    IHVFAudioStream* stream = untouched;
    const HRESULT result = source->OpenStream(uri.c_str(), &stream);
    if (result == S_OK) {
      EXPECT_NE(untouched, stream) << narrow(uri);
      EXPECT_NE(nullptr, stream) << narrow(uri);
      if (stream && stream != untouched) {
        // A count of 0 shows that the one reference handed to the caller was the only one on the
        // stream.
        EXPECT_EQ(0u, stream->Release()) << narrow(uri);
      }
    } else {
      EXPECT_EQ(untouched, stream) << narrow(uri);
    }
    return result;
  }

  // Writes a tenth of a second of sound: 4410 frames at 44,100 Hz. The name may contain a
  // subfolder, which the test must have created beforehand.
  std::wstring writeFlac(const std::wstring& name) const {
    const std::wstring path = folder.path() + L"\\" + name;
    FlacFileMaker(44100, 2, 16, 4410).write(path);
    return path;
  }

  // Members are destroyed in reverse order: the source first, while the plugin that holds its code
  // still exists, and the folder with the test's files last.
  TempFolder folder;
  Plugin plugin;
  Ref<IHVFAudioSource> source;
};

TEST_F(CFlacAudioSourceTest, TheExportIsTheOnlyOneByNameAndOrdinalOne) {
  const HMODULE module = plugin.module();
  ASSERT_NE(nullptr, module);
  const IMAGE_DATA_DIRECTORY& exports = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(0u, exports.VirtualAddress);
  const auto* table = at<IMAGE_EXPORT_DIRECTORY>(module, exports.VirtualAddress);
  EXPECT_EQ(1u, table->NumberOfFunctions);
  // Asserted rather than expected, because the checks below read element 0 of the name and ordinal
  // arrays.
  ASSERT_EQ(1u, table->NumberOfNames);
  EXPECT_STREQ("HVFCreateAudioSource",
               at<char>(module, at<DWORD>(module, table->AddressOfNames)[0]));
  // The ordinal array holds indices without the base, so the public ordinal is their sum: a base
  // of 1 and an index of 0 give 1.
  EXPECT_EQ(1u, table->Base + at<WORD>(module, table->AddressOfNameOrdinals)[0]);
  EXPECT_EQ(GetProcAddress(module, HVF_CREATE_AUDIO_SOURCE_EXPORT),
            GetProcAddress(module, MAKEINTRESOURCEA(1)));
  // Without this, two failed lookups would compare equal above and pass.
  EXPECT_NE(nullptr, GetProcAddress(module, MAKEINTRESOURCEA(1)));
}

// Static runtimes: every DLL it imports from is one of the system's own.
TEST_F(CFlacAudioSourceTest, ItImportsOnlyFromTheSystemsDlls) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::vector<std::string> dlls = importedDlls(plugin.module());
  // An empty list would let the loop below pass without checking anything.
  EXPECT_FALSE(dlls.empty());
  for (const std::string& dll : dlls) {
    const std::wstring path =
        std::wstring(system, length) + L"\\" + std::wstring(dll.begin(), dll.end());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str())) << dll;
  }
}

TEST_F(CFlacAudioSourceTest, ItsInterfacesShareOneObjectAndOneCount) {
  ASSERT_TRUE(source);
  struct Case {
    const char* name;
    const IID& iid;
    void* expected;
  };
  IHVFAudioSource* const asSource = source.get();
  Ref<IHVFFileTypeSet> set;
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IHVFFileTypeSet, set.outVoid()));
  Ref<IHVFFileType> type;
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IHVFFileType, type.outVoid()));
  const Case cases[] = {
      {"IUnknown", IID_IUnknown, asSource},
      {"IHVFAudioSource", IID_IHVFAudioSource, asSource},
      {"IHVFFileTypeSet", IID_IHVFFileTypeSet, set.get()},
      {"IHVFFileType", IID_IHVFFileType, type.get()},
  };
  // Every interface answers every ID alike; IUnknown is the object's identity.
  IUnknown* const interfaces[] = {asSource, set.get(), type.get()};
  for (IUnknown* on : interfaces)
    for (const Case& c : cases) {
      void* out = nullptr;
      ASSERT_EQ(S_OK, on->QueryInterface(c.iid, &out)) << c.name;
      EXPECT_EQ(c.expected, out) << c.name;
      // Gives back the reference that QueryInterface added, so that the counts at the end of the
      // test come out at three.
      static_cast<IUnknown*>(out)->Release();
    }

  // The set's file type is the same object.
  Ref<IHVFFileType> fromSet;
  ASSERT_EQ(S_OK, set->GetFileType(0, fromSet.out()));
  EXPECT_EQ(type.get(), fromSet.get());
  // GetFileType added a reference as well; it has to go before the counting below.
  fromSet.reset();

  for (IUnknown* on : interfaces) {
    // Starts as a non-null value, its own address, so that finding null afterwards proves the
    // refusal cleared it.
    void* out = &out;
    EXPECT_EQ(E_NOINTERFACE, on->QueryInterface(IID_IHVFAudioStream, &out));
    EXPECT_EQ(nullptr, out);
  }

  // Three references now (source, set, type): AddRef gives the count, Release 1 until the
  // last one goes.
  EXPECT_EQ(4u, type->AddRef());
  EXPECT_EQ(1u, type->Release());
  // Calling detach first takes the pointer out of its Ref, which would otherwise release the same
  // reference a second time.
  EXPECT_EQ(1u, type.detach()->Release());
  EXPECT_EQ(1u, set.detach()->Release());
  EXPECT_EQ(0u, source.detach()->Release());
}

TEST_F(CFlacAudioSourceTest, ItNamesItselfAndTheOneFileTypeItOpens) {
  // GetName: the size with a null name, then the name in COM task memory.
  UINT32 size = 0;
  ASSERT_EQ(S_OK, source->GetName(nullptr, &size));
  // Sizes are in bytes and include the terminator: 15 characters and a null, two bytes each, make
  // 32.
  EXPECT_EQ(32u, size);
  wchar_t* name = nullptr;
  // An arbitrary value that must survive: when a name is asked for, the size is not written.
  size = 7;
  ASSERT_EQ(S_OK, source->GetName(&name, &size));
  EXPECT_EQ(7u, size);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(0, std::memcmp(L"FlacAudioSource", name, 32));
  CoTaskMemFree(name);

  Ref<IHVFFileTypeSet> set;
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IHVFFileTypeSet, set.outVoid()));
  UINT32 count = 0;
  ASSERT_EQ(S_OK, set->GetCount(&count));
  EXPECT_EQ(1u, count);
  Ref<IHVFFileType> type;
  ASSERT_EQ(S_OK, set->GetFileType(0, type.out()));
  IHVFFileType* untouched = reinterpret_cast<IHVFFileType*>(uintptr_t(0x5A5A5A5A));
  IHVFFileType* other = untouched;
  EXPECT_EQ(E_INVALIDARG, set->GetFileType(1, &other));
  EXPECT_EQ(untouched, other);
  count = 0;
  ASSERT_EQ(S_OK, type->GetExtensionCount(&count));
  EXPECT_EQ(1u, count);

  // The texts that the caller's buffers receive: size first, then the text; the size
  // variable keeps its value. The extension's index is not looked at.
  struct Text {
    const char* name;
    // One signature for both methods, so that a single loop can check them. The lambdas below
    // capture nothing and therefore convert to this pointer type.
    HRESULT (*ask)(IHVFFileType*, wchar_t**, UINT32*);
    UINT32 size;
    const wchar_t* text;
  };
  const Text texts[] = {
      {"description",
       [](IHVFFileType* t, wchar_t** b, UINT32* s) { return t->GetDescription(b, s); }, 10,
       L"FLAC"},
      {"extension 0",
       [](IHVFFileType* t, wchar_t** b, UINT32* s) { return t->GetExtension(0, b, s); }, 12,
       L".flac"},
      {"extension 5",
       [](IHVFFileType* t, wchar_t** b, UINT32* s) { return t->GetExtension(5, b, s); }, 12,
       L".flac"},
  };
  for (const Text& t : texts) {
    size = 0;
    ASSERT_EQ(S_OK, t.ask(type.get(), nullptr, &size)) << t.name;
    EXPECT_EQ(t.size, size) << t.name;
    std::vector<wchar_t> buffer(16, L'#');
    // Unlike GetName, which allocates, these methods fill the caller's buffer; the pointer to it
    // must come back unchanged.
    wchar_t* address = buffer.data();
    size = 99;
    ASSERT_EQ(S_OK, t.ask(type.get(), &address, &size)) << t.name;
    EXPECT_EQ(99u, size) << t.name;
    EXPECT_EQ(buffer.data(), address) << t.name;
    EXPECT_EQ(0, std::memcmp(t.text, buffer.data(), t.size)) << t.name;
    // The size divided by two is the index just past the terminator: 10 bytes of description end
    // at index 4, so index 5 must still hold the filler.
    EXPECT_EQ(L'#', buffer[t.size / sizeof(wchar_t)]) << t.name << ": wrote past the text";
  }
}

TEST_F(CFlacAudioSourceTest, NullPointersFromTheHostAreRefusedAndNothingIsWritten) {
  Ref<IHVFFileTypeSet> set;
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IHVFFileTypeSet, set.outVoid()));
  Ref<IHVFFileType> type;
  ASSERT_EQ(S_OK, set->GetFileType(0, type.out()));
  const std::wstring uri = fileUri(writeFlac(L"a.flac"));
  // For the cases that pass a valid pointer to a null buffer, which is a different mistake from
  // passing null itself.
  wchar_t* noBuffer = nullptr;
  UINT32 size = 77;
  IHVFAudioStream* stream = nullptr;
  struct Case {
    const char* call;
    HRESULT result;
  };
  // The calls run here, in the order of the rows, while the array is being filled; the loop
  // afterwards only compares the stored results.
  const Case cases[] = {
      {"QueryInterface(out null)", source->QueryInterface(IID_IUnknown, nullptr)},
      {"OpenStream(uri null)", source->OpenStream(nullptr, &stream)},
      {"OpenStream(out null)", source->OpenStream(uri.c_str(), nullptr)},
      {"GetName(name null, size null)", source->GetName(nullptr, nullptr)},
      {"GetCount(null)", set->GetCount(nullptr)},
      {"GetFileType(0, null)", set->GetFileType(0, nullptr)},
      {"GetDescription(null, null)", type->GetDescription(nullptr, nullptr)},
      {"GetDescription(&null)", type->GetDescription(&noBuffer, &size)},
      {"GetExtensionCount(null)", type->GetExtensionCount(nullptr)},
      {"GetExtension(null, null)", type->GetExtension(0, nullptr, nullptr)},
      {"GetExtension(&null)", type->GetExtension(0, &noBuffer, &size)},
  };
  for (const Case& c : cases) EXPECT_EQ(E_INVALIDARG, c.result) << c.call;
  EXPECT_EQ(nullptr, stream);
  EXPECT_EQ(nullptr, noBuffer);
  EXPECT_EQ(77u, size);
  // Still one reference each: the refused calls added none.
  EXPECT_EQ(1u, type.detach()->Release());
  EXPECT_EQ(1u, set.detach()->Release());
  EXPECT_EQ(0u, source.detach()->Release());
}

TEST_F(CFlacAudioSourceTest, GetNameWithoutMemoryWritesNothing) {
  // Only the plug-in's own import slot is changed, so calls of CoTaskMemAlloc from the test or
  // from other modules still reach the real function.
  const ImportReplacement failing(plugin.module(), "ole32.dll", "CoTaskMemAlloc",
                                  reinterpret_cast<void*>(&noMemory));
  wchar_t* const untouched = reinterpret_cast<wchar_t*>(uintptr_t(0x5A5A5A5A));
  wchar_t* name = untouched;
  UINT32 size = 7;
  EXPECT_EQ(E_OUTOFMEMORY, source->GetName(&name, &size));
  EXPECT_EQ(untouched, name);
  EXPECT_EQ(7u, size);
}

TEST_F(CFlacAudioSourceTest, OpenStreamTakesFileUrisOfFlacFilesInAnyCase) {
  ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\Music").c_str(), nullptr));
  writeFlac(L"Music\\a.FLAC");
  std::wstring dir = folder.path();
  for (wchar_t& c : dir)
    if (c == L'\\') c = L'/';
  for (const std::wstring& uri : {
           L"FILE:///" + dir + L"/Music/a.FLAC",
           L"file:///" + dir + L"/Music/a.FLAC",
           L"file:/" + dir + L"/Music/a.FLAC",
           L"file:" + dir + L"/Music/a.FLAC",
           L"File:///" + dir + L"/Music/a.flac",  // the file system ignores the case
           // Two slashes keep the host part: \\.\C:\... is the same file by its device path.
           L"file://./" + dir + L"/Music/a.FLAC",
       })
    EXPECT_EQ(S_OK, open(uri)) << narrow(uri);
}

TEST_F(CFlacAudioSourceTest, OpenStreamKeepsEscapesAsTheyAre) {
  ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\My Music").c_str(), nullptr));
  writeFlac(L"My Music\\a.flac");
  // The percent sign is part of the folder's name here. While only "My Music" exists the open must
  // fail, since decoding %20 would find that folder; once a folder with the literal name exists,
  // the same URI opens.
  const std::wstring escaped = fileUri(folder.path() + L"\\My%20Music\\a.flac");
  EXPECT_EQ(E_FAIL, open(escaped));
  ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\My%20Music").c_str(), nullptr));
  writeFlac(L"My%20Music\\a.flac");
  EXPECT_EQ(S_OK, open(escaped));
}

TEST_F(CFlacAudioSourceTest, OpenStreamRefusesOtherUrisAndFailsOnFilesItCannotRead) {
  writeFlac(L"a.flac");
  const std::wstring a = fileUri(folder.path() + L"\\a.flac");
  writeText(folder.path() + L"\\text.flac",
            "This is not a FLAC stream, but it is long enough to be read as one.");
  ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\dir.flac").c_str(), nullptr));
  FlacFileMaker(44100, 2, 16, 4410).withoutTotalSamples().write(folder.path() + L"\\unknown.flac");
  struct Case {
    std::wstring uri;
    HRESULT result;
  };
  // The rows refused with HVF_E_UNSUPPORTED_URI fail on their text, whether a file exists or not.
  // The E_FAIL rows have an acceptable scheme and extension and fail only when the file is opened
  // or read.
  const Case cases[] = {
      {a + L".bak", HVF_E_UNSUPPORTED_URI},
      {a + L"/track", HVF_E_UNSUPPORTED_URI},
      {a.substr(0, a.size() - 5), HVF_E_UNSUPPORTED_URI},
      {L"http://localhost/a.flac", HVF_E_UNSUPPORTED_URI},
      {a.substr(5), HVF_E_UNSUPPORTED_URI},
      {L"", HVF_E_UNSUPPORTED_URI},
      {fileUri(folder.path() + L"\\missing.flac"), E_FAIL},
      {fileUri(folder.path() + L"\\text.flac"), E_FAIL},
      {fileUri(folder.path() + L"\\dir.flac"), E_FAIL},      // a folder
      {fileUri(folder.path() + L"\\unknown.flac"), E_FAIL},  // no total sample count
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, open(c.uri)) << narrow(c.uri);
}

// A pipe would block the first read until someone writes into it: the open must fail at
// once. The pipe's server never writes; a watchdog closes it should OpenStream block.
TEST_F(CFlacAudioSourceTest, OpenStreamFailsOnAPipeInsteadOfBlocking) {
  // The process ID keeps test runs at the same time from sharing a pipe, and the .flac ending gets
  // the name past the check of the extension.
  const std::wstring name = L"qbvnflac-test-" + std::to_wstring(GetCurrentProcessId()) + L".flac";
  // Outbound means that the server writes and the client reads, so an open for reading can connect
  // and then find no data.
  HANDLE pipe = CreateNamedPipeW((L"\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_OUTBOUND,
                                 PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
  OpenCall call{source.get(), L"file://./pipe/" + name};
  HANDLE thread = CreateThread(nullptr, 0, &OpenCall::run, &call, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  const DWORD waited = WaitForSingleObject(thread, 20000);
  // Closed before the second wait: losing the server's end breaks a read that is blocked on the
  // pipe, so the thread can finish.
  CloseHandle(pipe);
  if (waited != WAIT_OBJECT_0) {
    ADD_FAILURE() << "OpenStream blocked on the pipe";
    // The thread writes into call, which lives on this stack frame, so the test gives it time to
    // end before reading the results.
    WaitForSingleObject(thread, 20000);
  }
  CloseHandle(thread);
  EXPECT_EQ(E_FAIL, call.result);
  EXPECT_EQ(nullptr, call.stream);
  if (call.stream) call.stream->Release();
}

}  // namespace
