#pragma once

#include <optional>
#include <string>

// The local path of a host's "file:" URI of a ".flac" file, made the way hosts expect it
// of this plug-in rather than by RFC 2396: "file:" goes together with a following "///"
// or a single "/", a following "//" stays so that a host name becomes a UNC path, every
// "/" becomes "\" and percent escapes stay as they are. No path when the URI does not
// begin with "file:" or its text from the last "." is not ".flac" (both without regard
// to ASCII case).
//
//   flacFileUriPath(L"FILE:///C:/Music/a.FLAC");    // C:\Music\a.FLAC
//   flacFileUriPath(L"file://server/share/a.flac");  // \\server\share\a.flac
std::optional<std::wstring> flacFileUriPath(const std::wstring& uri);
