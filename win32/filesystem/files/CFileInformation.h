#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/IFileInformation.h"

namespace ovra::win32 {

// The version resource's eight standard strings (of its first translation), the file
// version, the size and the times of a file, read once when the object is made. A file
// without a version resource, or with one whose lengths do not fit its data, has empty
// strings and no version.
//
//   CFileInformation info(*uri);
//   P<IVersion> version = info.getFileVersion();  // null for a text file
class CFileInformation : public CObject, public virtual IFileInformation {
public:
  // Throws CFileNotFoundError for a missing file, and what the path conversion throws.
  explicit CFileInformation(const IURI& uri);

  String getCompanyName() const override;
  String getLegalCopyright() const override;
  String getLegalTrademarks() const override;
  String getOriginalFilename() const override;
  String getProductName() const override;
  String getProductVersion() const override;
  String getFileDescription() const override;
  String getInternalName() const override;
  P<IVersion> getFileVersion() const override;
  int64_t getFileSize() const override;
  P<IFileTimes> getFileTimes() const override;

private:
  void readVersionResource(const IURI& uri);

  String companyName;
  String legalCopyright;
  String legalTrademarks;
  String originalFilename;
  String productName;
  String productVersion;
  String fileDescription;
  String internalName;
  P<IVersion> version;
  int64_t size;
  P<IFileTimes> times;
};

}  // namespace ovra::win32
