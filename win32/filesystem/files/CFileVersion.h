#pragma once

#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "text/String.h"
#include "win32/filesystem/IVersion.h"

namespace ovra::win32 {

// The file version of a version resource's fixed file information; its text is
// "major.minor.build.revision". Immutable.
//
//   CFileVersion version(*fixedInfo);
//   String text;
//   version.toString(text);  // "2.5.300.7"
class CFileVersion : public CObject, public virtual IVersion {
public:
  explicit CFileVersion(const VS_FIXEDFILEINFO& info);

  int getMajor() const override;
  int getMinor() const override;
  int getRevision() const override;
  int getBuild() const override;
  // Always 0.
  int32_t getSuffix() const override;
  // Always 5, a file version.
  int getKind() const override;

  String& toString(String& out) const override;

private:
  int32_t major;
  int32_t minor;
  int32_t build;
  int32_t revision;
  int32_t kind;
};

}  // namespace ovra::win32
