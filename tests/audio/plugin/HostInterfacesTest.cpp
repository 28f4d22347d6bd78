// The binary contract a host relies on: interface IDs as stored bytes, the result code,
// and every operation in its vtable slot with the __stdcall convention (called here the
// way a host written in another language would: by slot, with the interface pointer as
// the first argument on the stack).
#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The bytes are compared as they lie in memory. Windows stores the first three fields of a GUID
// with the low byte first and the last eight bytes in written order, so a table row can't be
// copied straight from the usual text form of an ID.
TEST(HostInterfacesTest, InterfaceIdsAreStoredAsTheHostExpects) {
  struct Case {
    const char* name;
    // A reference, so that memcmp below reads the declared constant itself.
    const IID& id;
    uint8_t stored[16];
  };
  const Case cases[] = {
      {"IUnknown",
       IID_IUnknown,
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x46}},
      {"IHVFAudioSource",
       IID_IHVFAudioSource,
       {0x6B, 0x60, 0xB7, 0x79, 0x60, 0x1E, 0xE7, 0x4B, 0xAC, 0xCD, 0x1D, 0x2D, 0x3C, 0x01, 0x78,
        0xA8}},
      {"IHVFFileTypeSet",
       IID_IHVFFileTypeSet,
       {0x52, 0xC8, 0x13, 0xB7, 0xAB, 0xDF, 0x74, 0x4B, 0x9F, 0x82, 0x4B, 0x4E, 0x6A, 0xF4, 0x40,
        0x40}},
      {"IHVFFileType",
       IID_IHVFFileType,
       {0x66, 0x76, 0xE2, 0xE7, 0x1A, 0x42, 0x91, 0x41, 0x84, 0xE9, 0x6D, 0x24, 0x01, 0xE8, 0xBD,
        0x13}},
      {"IHVFAudioStream",
       IID_IHVFAudioStream,
       {0x05, 0x01, 0x80, 0x23, 0x05, 0x7C, 0x27, 0x47, 0xB7, 0x52, 0xFE, 0x18, 0xCF, 0xF3, 0xC5,
        0x54}},
  };
  // Ties the 16 passed to memcmp to the size of an ID, so the comparison covers all of it and
  // reads nothing past it.
  static_assert(sizeof(IID) == 16);
  for (const Case& c : cases) EXPECT_EQ(0, std::memcmp(&c.id, c.stored, 16)) << c.name;
}

TEST(HostInterfacesTest, UnsupportedUriIsAFailureCode) {
  // HRESULT is a signed 32-bit type and this code has its top bit set, so it is negative. The cast
  // lets it be compared with the unsigned literal, and the same top bit is what FAILED tests.
  EXPECT_EQ(0x80044242u, static_cast<uint32_t>(HVF_E_UNSUPPORTED_URI));
  EXPECT_TRUE(FAILED(HVF_E_UNSUPPORTED_URI));
  EXPECT_STREQ("HVFCreateAudioSource", HVF_CREATE_AUDIO_SOURCE_EXPORT);
}

// Each operation of the fakes below notes its slot, the interface pointer it was called
// on and its arguments, and answers kAnswer plus its slot.
constexpr HRESULT kAnswer = 0x00420000;

// The two overloads turn pointers and numbers into one integer type, so a single vector can hold
// the arguments of any signature used here. A pointer is recorded as its address and what it
// points to is not read.
uintptr_t word(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
uintptr_t word(UINT32 value) {
  return value;
}

// Slot -1 matches no vtable slot, so a fake that was never reached can't pass for one that was
// called.
struct Recorder {
  int slot = -1;
  const void* self = nullptr;
  std::vector<uintptr_t> args;

  template <class... A>
  HRESULT note(int calledSlot, const void* calledOn, A... arguments) {
    slot = calledSlot;
    self = calledOn;
    // The braces keep the arguments in call order. An operation without arguments leaves an empty
    // vector.
    args = {word(arguments)...};
    // Makes the answer differ by slot: slot 4 returns 0x00420004. AddRef and Release pass the same
    // bits back as a ULONG.
    return kAnswer + calledSlot;
  }
};

// The IUnknown slots, the same in every interface.
#define RECORD_IUNKNOWN(Interface)                                            \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { \
    return note(0, static_cast<Interface*>(this), &iid, out);                 \
  }                                                                           \
  ULONG STDMETHODCALLTYPE AddRef() override {                                 \
    return note(1, static_cast<Interface*>(this));                            \
  }                                                                           \
  ULONG STDMETHODCALLTYPE Release() override {                                \
    return note(2, static_cast<Interface*>(this));                            \
  }

// The IUnknown operations are fakes too: QueryInterface leaves out unwritten and AddRef and
// Release count nothing, so the object's lifetime is that of the test's local variable.
struct FakeSource : IHVFAudioSource, Recorder {
  RECORD_IUNKNOWN(IHVFAudioSource)
  HRESULT STDMETHODCALLTYPE OpenStream(const wchar_t* uri, IHVFAudioStream** out) override {
    // The slot number is written by hand, while the real position follows from the order of
    // declaration in the interface. If OpenStream and GetName changed places there, a call through
    // slot 3 would land in GetName, which notes 4, and the test would fail.
    return note(3, static_cast<IHVFAudioSource*>(this), uri, out);
  }
  HRESULT STDMETHODCALLTYPE GetName(wchar_t** name, UINT32* size) override {
    return note(4, static_cast<IHVFAudioSource*>(this), name, size);
  }
};

struct FakeTypeSet : IHVFFileTypeSet, Recorder {
  RECORD_IUNKNOWN(IHVFFileTypeSet)
  HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override {
    return note(3, static_cast<IHVFFileTypeSet*>(this), count);
  }
  HRESULT STDMETHODCALLTYPE GetFileType(UINT32 index, IHVFFileType** out) override {
    return note(4, static_cast<IHVFFileTypeSet*>(this), index, out);
  }
};

struct FakeType : IHVFFileType, Recorder {
  RECORD_IUNKNOWN(IHVFFileType)
  HRESULT STDMETHODCALLTYPE GetDescription(wchar_t** buffer, UINT32* size) override {
    return note(3, static_cast<IHVFFileType*>(this), buffer, size);
  }
  HRESULT STDMETHODCALLTYPE GetExtensionCount(UINT32* count) override {
    return note(4, static_cast<IHVFFileType*>(this), count);
  }
  HRESULT STDMETHODCALLTYPE GetExtension(UINT32 index, wchar_t** buffer, UINT32* size) override {
    return note(5, static_cast<IHVFFileType*>(this), index, buffer, size);
  }
};

struct FakeStream : IHVFAudioStream, Recorder {
  RECORD_IUNKNOWN(IHVFAudioStream)
  HRESULT STDMETHODCALLTYPE Read(void* buffer, UINT32 bytes, UINT32* got,
                                 UINT32 format[HVF_FORMAT_FIELDS]) override {
    // An array parameter is really a pointer, so format is recorded as the address of its first
    // element.
    return note(3, static_cast<IHVFAudioStream*>(this), buffer, bytes, got, format);
  }
  HRESULT STDMETHODCALLTYPE SkipSecond(UINT32* got, UINT32 format[HVF_FORMAT_FIELDS]) override {
    return note(4, static_cast<IHVFAudioStream*>(this), got, format);
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    return note(5, static_cast<IHVFAudioStream*>(this));
  }
  HRESULT STDMETHODCALLTYPE GetDurationMs(UINT64* milliseconds) override {
    return note(6, static_cast<IHVFAudioStream*>(this), milliseconds);
  }
  HRESULT STDMETHODCALLTYPE GetLength(UINT64* bytes) override {
    return note(7, static_cast<IHVFAudioStream*>(this), bytes);
  }
  HRESULT STDMETHODCALLTYPE Method8(UINT32 unused) override {
    return note(8, static_cast<IHVFAudioStream*>(this), unused);
  }
  HRESULT STDMETHODCALLTYPE Method9(UINT32 unused1, UINT32 unused2) override {
    return note(9, static_cast<IHVFAudioStream*>(this), unused1, unused2);
  }
  HRESULT STDMETHODCALLTYPE Method10(UINT32* value) override {
    return note(10, static_cast<IHVFAudioStream*>(this), value);
  }
  HRESULT STDMETHODCALLTYPE IsEnd(UINT32* end) override {
    return note(11, static_cast<IHVFAudioStream*>(this), end);
  }
  HRESULT STDMETHODCALLTYPE HasError(UINT32* error) override {
    return note(12, static_cast<IHVFAudioStream*>(this), error);
  }
  HRESULT STDMETHODCALLTYPE Method13() override {
    return note(13, static_cast<IHVFAudioStream*>(this));
  }
};

#undef RECORD_IUNKNOWN

using Slot = void (*)();

// Calls vtable slot `slot` of the interface as a __stdcall function whose first argument
// is the interface pointer, and checks that the operation of that slot received exactly
// these arguments.
template <class... A>
void expectSlot(Recorder& fake, void* iface, int slot, A... arguments) {
  using Operation = HRESULT(STDMETHODCALLTYPE*)(void*, A...);
  // The interface pointer addresses an object that begins with its vtable pointer, and the vtable
  // is read as an array of function pointers.
  const Slot* vtable = *static_cast<const Slot* const*>(iface);
  // Clears what the previous call noted. The assignment goes through a Recorder reference, so it
  // replaces just that base and leaves the fake's vtable pointer alone.
  fake = Recorder();
  // Operation is built from the deduced argument types, so these must match the method's
  // signature. On 32-bit x86 a __stdcall callee removes its own arguments, and a wrong count or
  // size would unbalance the stack.
  const HRESULT answer = reinterpret_cast<Operation>(vtable[slot])(iface, arguments...);
  EXPECT_EQ(kAnswer + slot, answer) << "slot " << slot;
  EXPECT_EQ(slot, fake.slot) << "slot " << slot;
  EXPECT_EQ(iface, fake.self) << "slot " << slot;
  EXPECT_EQ(std::vector<uintptr_t>({word(arguments)...}), fake.args) << "slot " << slot;
}

// Distinct addresses to pass as arguments.
struct Arguments {
  // Left unset because just the addresses of the elements are used: the fakes neither read nor
  // write through them.
  void* pointer[3];
  UINT32 number = 0;
  UINT64 wide = 0;
  wchar_t* text = nullptr;
  UINT32 format[HVF_FORMAT_FIELDS] = {};
};

void expectUnknownSlots(Recorder& fake, void* iface, Arguments& a) {
  // A REFIID parameter travels as a pointer, hence the address. Which ID is passed doesn't matter,
  // since the fake records it without comparing it.
  expectSlot(fake, iface, 0, &IID_IHVFAudioSource, &a.pointer[0]);
  expectSlot(fake, iface, 1);
  expectSlot(fake, iface, 2);
}

TEST(HostInterfacesTest, AudioSourceSlots) {
  FakeSource fake;
  // Converts to the interface before expectSlot takes a void*, which has no type left to adjust
  // the address by.
  IHVFAudioSource* iface = &fake;
  Arguments a;
  expectUnknownSlots(fake, iface, a);
  expectSlot(fake, iface, 3, static_cast<const wchar_t*>(L"file:///C:/a.flac"),
             reinterpret_cast<IHVFAudioStream**>(&a.pointer[1]));
  expectSlot(fake, iface, 4, &a.text, &a.number);
}

TEST(HostInterfacesTest, FileTypeSetSlots) {
  FakeTypeSet fake;
  IHVFFileTypeSet* iface = &fake;
  Arguments a;
  expectUnknownSlots(fake, iface, a);
  expectSlot(fake, iface, 3, &a.number);
  // UINT32{7} rather than 7, because a plain literal would be deduced as int and give Operation a
  // different parameter type.
  expectSlot(fake, iface, 4, UINT32{7}, reinterpret_cast<IHVFFileType**>(&a.pointer[1]));
}

TEST(HostInterfacesTest, FileTypeSlots) {
  FakeType fake;
  IHVFFileType* iface = &fake;
  Arguments a;
  expectUnknownSlots(fake, iface, a);
  expectSlot(fake, iface, 3, &a.text, &a.number);
  expectSlot(fake, iface, 4, &a.number);
  expectSlot(fake, iface, 5, UINT32{3}, &a.text, &a.number);
}

TEST(HostInterfacesTest, AudioStreamSlots) {
  FakeStream fake;
  IHVFAudioStream* iface = &fake;
  Arguments a;
  // Slots 10, 11 and 12 have the same signature; a second address makes the arguments of
  // neighbouring calls differ.
  UINT32 other = 0;
  expectUnknownSlots(fake, iface, a);
  // The 4096 is merely a value to be recorded. The fake writes nothing, so the buffer needn't be
  // that large.
  expectSlot(fake, iface, 3, static_cast<void*>(&a.pointer[2]), UINT32{4096}, &a.number, a.format);
  expectSlot(fake, iface, 4, &a.number, a.format);
  expectSlot(fake, iface, 5);
  expectSlot(fake, iface, 6, &a.wide);
  expectSlot(fake, iface, 7, &a.wide);
  expectSlot(fake, iface, 8, UINT32{8});
  // Two different values show a swap of the parameters, and the second, with its top bit set, must
  // come back without sign extension.
  expectSlot(fake, iface, 9, UINT32{9}, UINT32{0x99999999});
  expectSlot(fake, iface, 10, &a.number);
  expectSlot(fake, iface, 11, &other);
  expectSlot(fake, iface, 12, &a.number);
  // The last slot: three from IUnknown and eleven of the stream's own make 0 to 13.
  expectSlot(fake, iface, 13);
}

}  // namespace
