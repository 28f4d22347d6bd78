/*
 * Checks the volume manager partly against the machine it runs on and partly against substitutes.
 * Where the answer depends on the machine, a test asks Windows the same question directly and
 * compares. Two derived classes replace what a machine cannot be made to show: one has none of the
 * functions bound by name, the other answers the storage query with a descriptor the test fills
 * in. The second works because getSerialNumber and isRemovable get their data through the virtual
 * getStorageProperties.
 */
#include "win32/filesystem/CVolumeManager.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/collections/IConstEnum.h"
#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"

namespace ovra::win32 {
namespace {

// A null string becomes "<null>", so it cannot pass for an empty one in a comparison.
std::wstring wide(const String& text) {
  if (text->isNull()) return L"<null>";
  return static_cast<const wchar_t*>(toWCharString(text)->data());
}

// Reads the enumeration to its end, so it can be used once. It must not be given a null pointer,
// which is what a manager without the needed functions returns.
std::vector<std::wstring> strings(const P<IConstEnum>& items) {
  std::vector<std::wstring> result;
  while (items->hasMore()) {
    const PC<IBase> item = items->next();
    // String takes a pointer to a non-const IString, hence the cast; the text is only read.
    result.push_back(wide(String(const_cast<IString*>(dynamic_cast<const IString*>(item.get())))));
  }
  return result;
}

bool contains(const std::vector<std::wstring>& items, const std::wstring& item) {
  for (const std::wstring& each : items) {
    if (each == item) return true;
  }
  return false;
}

// The system drive, where Wine answers every volume question.
const wchar_t* const kVolumeC = L"\\\\?\\Volume{00000000-0000-0000-0000-000000000043}\\";

// A volume manager on a system that lacks every function bound by name.
class CBareVolumeManager : public CVolumeManager {
public:
  CBareVolumeManager() : CVolumeManager(nullptr) {}
};

TEST(CVolumeManagerTest, FindsTheVolumesOfTheMachine) {
  CVolumeManager volumes;
  // Fatal, because without these functions the queries below answer with null.
  ASSERT_TRUE(volumes.hasVolumeNameApi());
  // The volume functions of Windows want a closing backslash. All three spellings must lead to the
  // same volume.
  for (const wchar_t* mountPoint : {L"C:\\", L"C:", L"C:/"}) {
    EXPECT_EQ(wide(volumes.getVolumeNameForMountPoint(String(mountPoint))), kVolumeC) << mountPoint;
  }
  EXPECT_EQ(wide(volumes.getVolumePathName(String(L"C:\\windows\\system32"))), L"C:\\");
  EXPECT_TRUE(contains(strings(volumes.getVolumeNames()), kVolumeC));
  EXPECT_TRUE(contains(strings(volumes.getVolumePathNames(String(kVolumeC))), L"C:\\"));

  // Windows writes the roots one after another, each with its own terminator, and one more
  // terminator after the last.
  wchar_t drives[2001] = {};
  ASSERT_NE(GetLogicalDriveStringsW(2000, drives), 0u);
  std::vector<std::wstring> expected;
  // The step is the length plus the terminator: "C:\" has 3 characters, so the next root starts 4
  // further on. An empty string ends the loop.
  for (const wchar_t* root = drives; *root; root += wcslen(root) + 1) expected.push_back(root);
  EXPECT_EQ(strings(volumes.getDriveLetters()), expected);
}

TEST(CVolumeManagerTest, AFailedQueryIsTheNullStringWithWindowsError) {
  CVolumeManager volumes;
  // Cleared first, so that a nonzero code below can only come from the query. The manager has to
  // leave the code as it is while it returns.
  SetLastError(0);
  EXPECT_TRUE(volumes.getVolumeNameForMountPoint(String(L"C:\\no such folder\\"))->isNull());
  EXPECT_NE(GetLastError(), 0u);
}

TEST(CVolumeManagerTest, WithoutTheFunctionsTheQueriesAnswerNothing) {
  CBareVolumeManager volumes;
  EXPECT_FALSE(volumes.hasVolumeNameApi());
  EXPECT_TRUE(volumes.getVolumeNameForMountPoint(String(L"C:\\"))->isNull());
  EXPECT_TRUE(volumes.getVolumePathName(String(L"C:\\windows"))->isNull());
  // Queries for a single name answer with a null string, those for a list with a null pointer.
  EXPECT_EQ(volumes.getVolumeNames(), nullptr);
  EXPECT_EQ(volumes.getVolumePathNames(String(kVolumeC)), nullptr);

  // Free space falls back to the older function, which knows one count for both.
  uint64_t freeToCaller = 0;
  uint64_t totalFree = 0;
  volumes.getFreeSpace(String(L"C:"), &freeToCaller, &totalFree);
  EXPECT_GT(freeToCaller, 0u);
  // Both counts started at zero, so this and the check before it show that both outputs were
  // written.
  EXPECT_EQ(freeToCaller, totalFree);
}

TEST(CVolumeManagerTest, FreeSpaceAndLabel) {
  CVolumeManager volumes;
  ULARGE_INTEGER available;
  ULARGE_INTEGER total;
  ULARGE_INTEGER free;
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &available, &total, &free));
  uint64_t freeToCaller = 0;
  uint64_t totalFree = 0;
  // Each count can be asked for alone, with a null pointer in place of the other. The two calls
  // also spell the drive differently, with a slash and with nothing after the colon.
  volumes.getFreeSpace(String(L"C:/"), &freeToCaller, nullptr);
  volumes.getFreeSpace(String(L"C:"), nullptr, &totalFree);
  // Other programs write to the disk meanwhile.
  EXPECT_NEAR(static_cast<double>(freeToCaller), static_cast<double>(available.QuadPart), 1e9);
  EXPECT_NEAR(static_cast<double>(totalFree), static_cast<double>(free.QuadPart), 1e9);
  // With no count asked for, the volume is still checked.
  EXPECT_THROW(volumes.getFreeSpace(String(L"C:\\no such folder"), nullptr, nullptr), CError);

  wchar_t label[1001] = {};
  ASSERT_TRUE(GetVolumeInformationW(L"C:\\", label, 1000, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(wide(volumes.getVolumeLabel(String(L"C:\\"))), label);
  // A label that cannot be read is an error that throws, while a failed volume name query returns
  // the null string.
  EXPECT_THROW(volumes.getVolumeLabel(String(L"C:\\no such folder\\")), CError);
}

// The last drive that Windows has, whose type a wrong letter (a blank, a "/") cannot give.
wchar_t lastDriveLetter() {
  // Bit 0 stands for A and bit 25 for Z, so the loop counts down from Z; bit 2 gives the root
  // "C:\".
  const DWORD drives = GetLogicalDrives();
  for (int bit = 25; bit >= 0; --bit) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + bit), L':', L'\\', L'\0'};
    // The two lowest drive types mean unknown and no such root. Either could also result from a
    // wrong letter, so only a type above them can prove anything.
    if ((drives & (1u << bit)) && GetDriveTypeW(root) > DRIVE_NO_ROOT_DIR) return root[0];
  }
  return 0;
}

TEST(CVolumeManagerTest, TheDriveTypeIsThatOfTheFirstLetter) {
  CVolumeManager volumes;
  const wchar_t last = lastDriveLetter();
  ASSERT_NE(last, 0) << "no drive to ask about";
  // The letter comes after two blanks and a slash. Taking the first character instead would ask
  // Windows about a drive that does not exist.
  const std::wstring blanksAndSlash = std::wstring(L"  /") + last + L":/music/";
  const std::wstring lastRoot = std::wstring(1, last) + L":\\";
  struct Case {
    const wchar_t* path;
    const wchar_t* root;
  };
  // A lower-case letter and a letter without a colon are accepted as well. The expected type is
  // asked of Windows, so the row for Z holds whether or not that drive exists.
  for (const Case& c :
       {Case{L"C:\\windows", L"C:\\"}, Case{blanksAndSlash.c_str(), lastRoot.c_str()},
        Case{L"/c:/", L"c:\\"}, Case{L"Z", L"Z:\\"}}) {
    EXPECT_EQ(volumes.getDriveType(String(c.path)), GetDriveTypeW(c.root)) << c.path;
  }
  // With no letter at all the answer is the type for a missing root, not an error.
  EXPECT_EQ(volumes.getDriveType(String(L"  ")), static_cast<uint32_t>(DRIVE_NO_ROOT_DIR));
  EXPECT_FALSE(volumes.isNetworkDrive(String(L"C:\\")));
  EXPECT_FALSE(volumes.isCDROM(String(L"C:\\")));
}

TEST(CVolumeManagerTest, WithTrailingBackslash) {
  struct Case {
    const wchar_t* path;
    const wchar_t* expected;
  };
  // A closing slash is replaced, not followed by a backslash, and an empty path becomes a single
  // backslash.
  for (const Case& c : {Case{L"C:/", L"C:\\"}, Case{L"C:\\", L"C:\\"}, Case{L"C:", L"C:\\"},
                        Case{L"", L"\\"}, Case{L"C:\\mnt/", L"C:\\mnt\\"}}) {
    EXPECT_EQ(wide(CVolumeManager::withTrailingBackslash(String(c.path))), c.expected) << c.path;
  }
}

TEST(CVolumeManagerTest, TheStorageQueryAsksTheDriveOfTheFirstLetter) {
  CVolumeManager volumes;
  // Filled with 0xEE, so that a zero in the last byte shows that the whole buffer was cleared
  // before the query.
  std::vector<uint8_t> buffer(10000, 0xEE);
  for (const wchar_t* drive : {L"C", L"C:", L"C:\\", L" /C:/"}) {
    const uint32_t written = volumes.getStorageProperties(String(drive), buffer.data(),
                                                          static_cast<uint32_t>(buffer.size()));
    // A storage descriptor starts with two 32-bit fields, its version and its size, so a usable
    // answer has at least 8 bytes.
    EXPECT_GE(written, 8u) << drive;
    EXPECT_LE(written, buffer.size()) << drive;
    EXPECT_EQ(buffer[buffer.size() - 1], 0) << "the buffer is zeroed first";
  }
  // What the drive answers depends on the machine; the test only asks that both calls cope with
  // it.
  EXPECT_NO_THROW(volumes.getSerialNumber(String(L"C")));
  EXPECT_NO_THROW(volumes.isRemovable(String(L"C:\\")));

  struct Case {
    const wchar_t* drive;
    const wchar_t* description;
  };
  // The storage query is stricter than getDriveType: it takes only a capital letter. The message
  // quotes just the first character, so "1:\" appears as '1' and an empty path as ''.
  for (const Case& c : {
           Case{L"c",
                L"Error getting the storage properties for drive letter 'c' (Invalid drive "
                L"letter)."},
           Case{L"",
                L"Error getting the storage properties for drive letter '' (Invalid drive "
                L"letter)."},
           Case{L"1:\\",
                L"Error getting the storage properties for drive letter '1' (Invalid drive "
                L"letter)."},
       }) {
    try {
      volumes.getStorageProperties(String(c.drive), buffer.data(), 100);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.drive;
    } catch (const CError& e) {
      EXPECT_EQ(wide(e.getDescription()), c.description);
      EXPECT_EQ(wide(e.getTitle()), L"Error");
    }
  }
  // A drive that does not exist: the system's text for why it does not open.
  const std::wstring missing = L"Error getting the storage properties for drive letter 'Q' (";
  try {
    volumes.isRemovable(String(L"Q:\\"));
    FAIL() << "drive Q";
  } catch (const CError& e) {
    // Only the beginning is compared, because the system's own text follows the bracket and
    // changes with its language.
    EXPECT_EQ(wide(e.getDescription()).compare(0, missing.size(), missing), 0)
        << wide(e.getDescription());
  }
}

// A volume manager whose storage query answers a made-up descriptor: `written` bytes
// of it, the rest of the buffer left as it is.
class CFakeDeviceVolumeManager : public CVolumeManager {
public:
  // Copies no more than the caller's buffer holds and clears the rest. The returned count is
  // whatever the test set, so it can claim fewer bytes than were really copied.
  uint32_t getStorageProperties(const String& /*drive*/, void* buffer,
                                uint32_t size) const override {
    std::memset(buffer, 0, size);
    std::memcpy(buffer, descriptor.data(), std::min<size_t>(descriptor.size(), size));
    return written;
  }

  // Stores four bytes in the machine's own order, as the driver structure has them. The offset
  // must leave room for them within the 200 bytes.
  void setField(size_t offset, uint32_t value) { std::memcpy(&descriptor[offset], &value, 4); }
  // Adds no terminator; a test that wants one has to include it in the bytes.
  void setBytes(size_t offset, const std::string& bytes) {
    std::memcpy(&descriptor[offset], bytes.data(), bytes.size());
  }

  std::vector<uint8_t> descriptor = std::vector<uint8_t>(200, 0);
  uint32_t written = 64;
};

TEST(CVolumeManagerTest, TheSerialNumberComesFromTheDescriptor) {
  // The offset is the descriptor's own field for the place of the serial number, and 0 means there
  // is none. The bytes are given with an explicit length where the closing zero belongs to them.
  struct Case {
    const char* name;
    uint32_t offset;
    std::string bytes;
    const wchar_t* expected;
  };
  for (const Case& c : {
           Case{"no serial number", 0, "", L""},
           Case{"hex digits, bytes swapped", 40, std::string("31323334\0", 9), L"2143"},
           Case{"plain text", 40, std::string("  WD-1234  \0", 12), L"WD-1234"},
           Case{"only blanks and control characters", 40, std::string(" \x01\x02 \0", 5), L""},
       }) {
    CFakeDeviceVolumeManager volumes;
    // The field at byte 24 of a device descriptor holds the offset of the serial number.
    volumes.setField(24, c.offset);
    volumes.setBytes(c.offset == 0 ? 100 : c.offset, c.bytes);
    EXPECT_EQ(wide(volumes.getSerialNumber(String(L"C"))), c.expected) << c.name;
  }
}

// The offset is the device's: one past what it wrote, or past the buffer, is no serial
// number, and a serial number ends where the written bytes end.
TEST(CVolumeManagerTest, TheSerialNumberStaysInsideWhatTheDeviceWrote) {
  CFakeDeviceVolumeManager volumes;
  // Bytes 56 to 59 count as written and hold "WXYZ". "MORE" follows from byte 60 on and is in the
  // buffer too, but must not be read as part of the number.
  volumes.written = 60;
  volumes.setBytes(56, "WXYZMORE");  // no terminator inside the 60 bytes
  volumes.setField(24, 56);
  EXPECT_EQ(wide(volumes.getSerialNumber(String(L"C"))), L"WXYZ");
  // 60 is the first byte after the written ones, and 150 still lies inside the descriptor but was
  // never reported as written. The two largest could overflow when a length is added to them in 32
  // bits, so a check done that way would let them through.
  for (uint32_t offset : {60u, 150u, 10000u, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
    volumes.setField(24, offset);
    EXPECT_EQ(wide(volumes.getSerialNumber(String(L"C"))), L"") << offset;
  }
}

TEST(CVolumeManagerTest, RemovableByMediaFlagOrBus) {
  struct Case {
    const char* name;
    uint8_t removableMedia;
    uint32_t busType;
    bool expected;
  };
  for (const Case& c : {Case{"removable media", 1, BusTypeSata, true},
                        Case{"USB stick that calls its media fixed", 0, BusTypeUsb, true},
                        Case{"FireWire", 0, BusType1394, true}, Case{"SD card", 0, BusTypeSd, true},
                        Case{"fixed SATA disk", 0, BusTypeSata, false}}) {
    CFakeDeviceVolumeManager volumes;
    // Byte 10 of the descriptor is the flag for removable media, and the field at byte 28 is the
    // bus type. Either one alone can make the drive removable.
    volumes.descriptor[10] = c.removableMedia;
    volumes.setField(28, c.busType);
    // Drive C is a fixed drive for Windows, so only the descriptor can make it removable.
    EXPECT_EQ(volumes.isRemovable(String(L"C:\\")), c.expected) << c.name;
  }
}

TEST(CVolumeManagerTest, DecodeSerialNumber) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Pairs of hex digits become characters, which are then swapped two by two: "31323334" is "1234"
  // and turns into "2143". Blanks at the ends go, so "20204141" gives "AA". Text that does not fit
  // comes back unchanged: an odd number of digits, a character that is no hex digit, or a pair
  // such as 00 or 7F that stands for no printable character.
  for (const Case& c : {Case{"4142", "BA"}, Case{"31323334", "2143"}, Case{"61626364", "badc"},
                        Case{"20204141", "AA"}, Case{"41 42", "41 42"}, Case{"414", "414"},
                        Case{"00414243", "00414243"}, Case{"4142434", "4142434"},
                        Case{"7F41", "7F41"}, Case{"WD-1234", "WD-1234"}, Case{"", ""}}) {
    EXPECT_EQ(wide(CVolumeManager::decodeSerialNumber(String(c.text))), wide(String(c.expected)))
        << c.text;
  }
}

}  // namespace
}  // namespace ovra::win32
