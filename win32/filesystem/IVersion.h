#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A version number of four parts (major.minor.build.revision) and its kind; its text
// (toString) is the four numbers joined by dots.
//
//   P<IVersion> version = information->getFileVersion();
//   bool recent = version && version->getMajor() >= 6;
class IVersion : public virtual IBase {
public:
  virtual int getMajor() const = 0;
  virtual int getMinor() const = 0;
  // The fourth number.
  virtual int getRevision() const = 0;
  // The third number.
  virtual int getBuild() const = 0;
  virtual int32_t getSuffix() const = 0;
  // What the version numbers: 5 for a file version.
  virtual int getKind() const = 0;
};

}  // namespace ovra
