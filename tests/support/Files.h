#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/win32/NativePaths.h"
#include "text/String.h"

// Files written and read with Win32 calls of their own, so that the code under test is
// checked against the platform and not against itself, and the "file" URI of a Windows
// path.
//
//   ASSERT_TRUE(testsupport::writeFile(folder.path() + L"\\a.txt", "abc"));
//   EXPECT_EQ(testsupport::readFile(folder.path() + L"\\a.txt"), "abc");
namespace testsupport {

// What readFile gives for a file it cannot open: no file's bytes in a test look like it.
inline const std::string kMissingFile = "<no such file>";

// Replaces the file with the bytes and then gives it the attributes (when not 0); fails,
// saying where and Windows' error, when the file cannot be made or takes fewer bytes.
::testing::AssertionResult writeFile(const std::wstring& path, const std::string& bytes,
                                     DWORD attributes = 0);

// The file's bytes, read sharing it with every open handle; kMissingFile when it cannot
// be opened.
std::string readFile(const std::wstring& path);

// The "file" URI of the Windows path, as the path converter makes it.
inline ovra::P<ovra::IURI> uriOf(const std::wstring& path) {
  return ovra::nativePathToURI(ovra::String::copyOf(path.c_str()));
}

// The names of the folder's entries, "." and ".." left out, sorted; none for a folder that
// cannot be searched.
std::vector<std::wstring> namesIn(const std::wstring& folder);

inline bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace testsupport
