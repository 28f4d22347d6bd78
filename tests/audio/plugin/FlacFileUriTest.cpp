// The path that the host's URI names: which URIs are taken and what becomes of the text.
#include "audio/plugin/FlacFileUri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/StringConversions.h"

namespace {

using testsupport::narrow;

TEST(FlacFileUriTest, FileUrisOfFlacFilesBecomeWindowsPaths) {
  struct Case {
    const wchar_t* uri;
    const wchar_t* path;
  };
  const Case cases[] = {
      // Scheme and extension in any ASCII case; the path keeps its own.
      {L"FILE:///C:/Music/a.FLAC", L"C:\\Music\\a.FLAC"},
      {L"file:///C:/Music/a.flac", L"C:\\Music\\a.flac"},
      {L"File:///C:/Music/a.fLaC", L"C:\\Music\\a.fLaC"},
      // One slash or none after the scheme.
      {L"file:/C:/a.flac", L"C:\\a.flac"},
      {L"file:C:/a.flac", L"C:\\a.flac"},
      // Two slashes: a host name follows, and the path is a UNC path.
      {L"file://server/share/a.flac", L"\\\\server\\share\\a.flac"},
      {L"file://./pipe/x.flac", L"\\\\.\\pipe\\x.flac"},
      // Escapes are not decoded; other characters are left as they are.
      {L"file:///C:/My%20Music/a.flac", L"C:\\My%20Music\\a.flac"},
      {L"file:///C:/Musik/\u00e4\u00f6 b.flac", L"C:\\Musik\\\u00e4\u00f6 b.flac"},
      {L"file:///C:\\mixed/a.flac", L"C:\\mixed\\a.flac"},
      {L"file:relative/a.flac", L"relative\\a.flac"},
      {L"file:.flac", L".flac"},
  };
  for (const Case& c : cases) {
    const std::optional<std::wstring> path = flacFileUriPath(c.uri);
    ASSERT_TRUE(path.has_value()) << narrow(c.uri);
    EXPECT_EQ(std::wstring(c.path), *path) << narrow(c.uri);
  }
}

TEST(FlacFileUriTest, OtherUrisAreRefused) {
  for (const wchar_t* uri : {
           L"file:///C:/a.flac.bak",      // the extension is the text from the last "."
           L"file:///C:/dir.flac/track",  // a folder's extension is no file's
           L"file:///C:/a",               // no "." at all
           L"file:///C:/a.fla",
           L"file:///C:/a.flac ",
           L"file:///C:/a.flac?x",
           L"file:///C:/a.flac#x",
           L"http://host/a.flac",
           L"files:///C:/a.flac",
           L"fil:///a.flac",
           L"/C:/a.flac",
           L"C:\\a.flac",
           L"file",
           L"",
       })
    EXPECT_FALSE(flacFileUriPath(uri).has_value()) << narrow(uri);
}

}  // namespace
