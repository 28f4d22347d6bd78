#include "win32/filesystem/files/CFileVersion.h"

#include "text/NumberText.h"

namespace ovra::win32 {

namespace {

constexpr int32_t kFileVersion = 5;

}  // namespace

CFileVersion::CFileVersion(const VS_FIXEDFILEINFO& info)
    : major(HIWORD(info.dwFileVersionMS)),
      minor(LOWORD(info.dwFileVersionMS)),
      build(HIWORD(info.dwFileVersionLS)),
      revision(LOWORD(info.dwFileVersionLS)),
      kind(kFileVersion) {}

int CFileVersion::getMajor() const {
  return major;
}

int CFileVersion::getMinor() const {
  return minor;
}

int CFileVersion::getRevision() const {
  return revision;
}

int CFileVersion::getBuild() const {
  return build;
}

int32_t CFileVersion::getSuffix() const {
  return 0;
}

int CFileVersion::getKind() const {
  return kind;
}

String& CFileVersion::toString(String& out) const {
  out = intToString(major) + "." + intToString(minor) + "." + intToString(build) + "." +
        intToString(revision);
  return out;
}

}  // namespace ovra::win32
