#include "audio/plugin/FlacFileUri.h"

namespace {

wchar_t asciiLower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

// Whether `text` holds `lower` (lower-case ASCII) from `at` on, apart from the case of
// ASCII letters.
bool holdsAt(const std::wstring& text, size_t at, const std::wstring& lower) {
  if (text.size() < at + lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i)
    if (asciiLower(text[at + i]) != lower[i]) return false;
  return true;
}

}  // namespace

std::optional<std::wstring> flacFileUriPath(const std::wstring& uri) {
  static const std::wstring scheme = L"file:";
  static const std::wstring extension = L".flac";
  if (!holdsAt(uri, 0, scheme)) return std::nullopt;
  const size_t dot = uri.rfind(L'.');
  if (dot == std::wstring::npos || uri.size() - dot != extension.size() ||
      !holdsAt(uri, dot, extension))
    return std::nullopt;

  std::wstring path = uri.substr(scheme.size());
  if (path.compare(0, 3, L"///") == 0)
    path.erase(0, 3);
  else if (path.compare(0, 2, L"//") != 0 && path.compare(0, 1, L"/") == 0)
    path.erase(0, 1);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}
