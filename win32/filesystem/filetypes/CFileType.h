#pragma once

#include <windows.h>
#include <shellapi.h>

#include "core/collections/IArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/filetypes/IWin32FileType.h"

namespace ovra::win32 {

// The Windows file type. The file types manager fills it through the setters while it
// builds it and only reads it afterwards. An icon index into the shell's small system
// image list, when there is one, wins over the icon URI.
//
//   P<CFileType> type = CFileType::create(shellInfo);  // type name and icon index
//   type->addExtension(String(L".txt"));
class CFileType : public CObject, public virtual IWin32FileType {
public:
  // Empty description, no extension, no icon, perceived type PERCEIVED_TYPE_UNKNOWN.
  CFileType();
  // The shell's type name (up to its NUL) as description and its icon index.
  explicit CFileType(SHFILEINFOW info);
  CFileType(const CFileType&) = delete;
  CFileType& operator=(const CFileType&) = delete;

  static P<CFileType> create();
  static P<CFileType> create(const SHFILEINFOW& info);

  // "winsysicon:<index>" when the icon index is 0 or more, else the icon URI set.
  P<IURI> getIconURI() const override;
  String getDescription() const override;
  P<IEnum> getExtensions() const override;
  bool isGroup() const override;
  int getPerceivedType() const override;

  // Keeps a copy of the URI.
  virtual void setIconURI(const IURI& uri);
  virtual void setDescription(const String& text);
  virtual void setPerceivedType(int code);
  // Appends without looking for duplicates.
  virtual void addExtension(const String& extension);

  void setGroup(bool group);
  // -1: none.
  int getIconIndex() const;
  void setIconIndex(int index);

private:
  String description;
  int perceivedType;
  P<IArray> extensions;
  bool group;
  P<IURI> iconURI;
  int iconIndex;
};

}  // namespace ovra::win32
