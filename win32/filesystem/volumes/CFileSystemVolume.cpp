#include "win32/filesystem/volumes/CFileSystemVolume.h"

#include <windows.h>

#include "core/collections/IArray.h"
#include "core/collections/IConstEnum.h"
#include "core/errors/uriToNativePathViaSystem.h"
#include "core/registry/Services.h"
#include "core/win32/Win32Error.h"
#include "win32/filesystem/shell/ShellPaths.h"
#include "win32/filesystem/volumes/CDeviceManager.h"
#include "win32/filesystem/volumes/VolumeDeviceLocation.h"
#include "win32/system/ISystem.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {

namespace {

// GUID_DEVINTERFACE_VOLUME.
constexpr GUID kVolumeInterfaceClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

const char kIdPrefix[] = "osfs:";

String textOf(const PC<IBase>& element) {
  return String(const_cast<IString*>(dynamic_cast<const IString*>(element.get())));
}

void addFolderURI(IArray& array, const String& path) {
  array.add(P<IBase>(nativePathToURIViaSystem(CVolumeManager::withTrailingBackslash(path))));
}

}  // namespace

CFileSystemVolume::CFileSystemVolume(const String& idOrRoot)
    : CFileSystemVolume(idOrRoot, CVolumeManager()) {}

CFileSystemVolume::CFileSystemVolume(const String& idOrRoot, const CVolumeManager& volumeManager)
    : name(idOrRoot->startsWith(kIdPrefix)
               ? CVolumeManager::withTrailingBackslash(idOrRoot.substring(sizeof kIdPrefix - 1))
               : toWCharString(idOrRoot)),
      volumeManager(volumeManager) {}

String CFileSystemVolume::getGuidName() const {
  return volumeManager.getVolumeNameForMountPoint(name);
}

String CFileSystemVolume::getId() {
  String guidName{String::Null()};
  DWORD error = NO_ERROR;
  if (volumeManager.hasVolumeNameApi()) {
    guidName = getGuidName();
    error = GetLastError();
  }
  if (guidName->isNull() && error == ERROR_PATH_NOT_FOUND) {
    // Windows knows no such path; only an existing folder keeps its name as the id.
    const P<IURI> folder = nativePathToURIViaSystem(name);
    if (!getSystem()->isFolder(*folder)) {
      throwError(ERROR_PATH_NOT_FOUND, String(String::Null()), nullptr);
    }
  }
  return String(kIdPrefix) + (guidName->isNull() ? name : guidName);
}

String CFileSystemVolume::getLabel() {
  return volumeManager.getVolumeLabel(name);
}

P<IEnum> CFileSystemVolume::getMountPoints() {
  P<IArray> mountPoints = createArray();
  const String guidName = getGuidName();
  if (!guidName->isNull()) {
    if (P<IConstEnum> paths = volumeManager.getVolumePathNames(guidName)) {
      while (paths->hasMore()) addFolderURI(*mountPoints, textOf(paths->next()));
      return mountPoints->getEnum();
    }
  }
  // Without the volume's own list: the drive letters that name this volume.
  const P<IConstEnum> roots = volumeManager.getDriveLetters();
  while (roots->hasMore()) {
    const String root = textOf(roots->next());
    bool mine = root == name;
    if (!mine && !guidName->isNull()) {
      const String rootGuidName = volumeManager.getVolumeNameForMountPoint(root);
      mine = !rootGuidName->isNull() && rootGuidName == guidName;
    }
    if (mine) addFolderURI(*mountPoints, root);
  }
  return mountPoints->getEnum();
}

int64_t CFileSystemVolume::getFreeSpace() {
  uint64_t total = 0;
  volumeManager.getFreeSpace(name, nullptr, &total);
  return static_cast<int64_t>(total);
}

String CFileSystemVolume::getDeviceLocation() {
  const String guidName = getGuidName();
  if (guidName->isNull()) return String();
  CDeviceManager devices(kVolumeInterfaceClass);
  return getVolumeDeviceLocation(devices, guidName);
}

String CFileSystemVolume::getSerialNumber(P<IURI> uri) {
  const String root = getDriveRoot(uri);
  if (root->isNull()) return root;
  return volumeManager.getSerialNumber(root);
}

int64_t CFileSystemVolume::getAvailableSpace() {
  uint64_t available = 0;
  volumeManager.getFreeSpace(name, &available, nullptr);
  return static_cast<int64_t>(available);
}

bool CFileSystemVolume::isRemovable(P<IURI> uri) {
  const String root = getDriveRoot(uri);
  return !root->isNull() && volumeManager.isRemovable(root);
}

bool CFileSystemVolume::isNetworkDrive(P<IURI> uri) {
  if (uri) {
    const String host = uri->getHost();
    if (!host->isNull() && !host->isEmpty()) return true;
  }
  const String root = getDriveRoot(uri);
  return !root->isNull() && volumeManager.isNetworkDrive(root);
}

bool CFileSystemVolume::isCDROM(P<IURI> uri) {
  const String root = getDriveRoot(uri);
  return !root->isNull() && volumeManager.isCDROM(root);
}

uint32_t CFileSystemVolume::getDriveType(P<IURI> uri) {
  const String root = getDriveRoot(uri);
  return root->isNull() ? 0 : volumeManager.getDriveType(root);
}

String CFileSystemVolume::getDriveRoot(const P<IURI>& uri) {
  const String none{String::Null()};
  if (!uri) return none;
  P<IURI> level = toFileURI(*uri);
  while (level && !level->isEmpty() && !level->isRoot() && !level->isParentRoot()) {
    level = level->getParent();
  }
  if (!level || level->isEmpty() || level->isRoot()) return none;
  const String root = uriToNativePathViaSystem(*level, false);
  // Only a drive with a letter counts: not a share, not a bare name.
  if (root->isNull() || root->length() < 2 || root->charAt(1) != ':') return none;
  // Drive letters are the same in either case, and the storage query takes upper case.
  const unsigned int letter = root->charAt(0);
  if (letter < 'a' || letter > 'z') return root;
  const wchar_t upper[] = {static_cast<wchar_t>(letter - 'a' + 'A'), L'\0'};
  return String::copyOf(upper) + root.substring(1);
}

}  // namespace ovra::win32
