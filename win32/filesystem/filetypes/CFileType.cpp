#include "win32/filesystem/filetypes/CFileType.h"

#include <cwchar>

#include "win32/filesystem/icons/IconURIs.h"

namespace ovra::win32 {

CFileType::CFileType()
    : description(),
      perceivedType(0),
      extensions(createArray()),
      group(false),
      iconURI(),
      iconIndex(-1) {}

CFileType::CFileType(SHFILEINFOW info) : CFileType() {
  // The shell fills the whole field when the name is long: no NUL is certain.
  const size_t units = wcsnlen(info.szTypeName, sizeof info.szTypeName / sizeof(wchar_t));
  description = String::copyOf(info.szTypeName, static_cast<int>(units));
  iconIndex = info.iIcon;
}

P<CFileType> CFileType::create() {
  return P<CFileType>::adopt(new CFileType());
}

P<CFileType> CFileType::create(const SHFILEINFOW& info) {
  return P<CFileType>::adopt(new CFileType(info));
}

P<IURI> CFileType::getIconURI() const {
  if (iconIndex >= 0) return makeSystemIconURI(iconIndex);
  return iconURI;
}

String CFileType::getDescription() const {
  return description;
}

P<IEnum> CFileType::getExtensions() const {
  return extensions->getEnum();
}

bool CFileType::isGroup() const {
  return group;
}

int CFileType::getPerceivedType() const {
  return perceivedType;
}

void CFileType::setIconURI(const IURI& uri) {
  iconURI = uri.clone();
}

void CFileType::setDescription(const String& text) {
  description = text;
}

void CFileType::setPerceivedType(int code) {
  perceivedType = code;
}

void CFileType::addExtension(const String& extension) {
  extensions->add(extension.getPointer());
}

void CFileType::setGroup(bool group) {
  this->group = group;
}

int CFileType::getIconIndex() const {
  return iconIndex;
}

void CFileType::setIconIndex(int index) {
  iconIndex = index;
}

}  // namespace ovra::win32
