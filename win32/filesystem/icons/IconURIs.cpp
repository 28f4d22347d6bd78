#include "win32/filesystem/icons/IconURIs.h"

#include "streams/uri/CURI.h"
#include "text/CStringFormat.h"
#include "text/NumberText.h"
#include "win32/filesystem/icons/CWin32IconHandleURI.h"
#include "win32/system/nativePathToURIViaSystem.h"

namespace ovra::win32 {

namespace {

String absent() {
  return String(String::Null());
}

}  // namespace

P<IURI> makeSystemIconURI(int index) {
  CStringFormat format(String("winsysicon:%d"));
  format.doInt(index, true);
  return P<IURI>::adopt(new CURI(format.getString()));
}

P<IURI> makeIconFileURI(const String& path, int index) {
  const P<IURI> file = nativePathToURIViaSystem(path);
  // A local file's URI has an empty host: no authority then, as in "iconfile:/C:/a.ico#3".
  const String host = file->getHost();
  return P<IURI>::adopt(new CURI(String(L"iconfile"), file->getPath(),
                                 host->isEmpty() ? absent() : host, absent(), absent(), absent(),
                                 intToString(index)));
}

P<IURI> makeIconHandleURI(HICON handle) {
  return P<IURI>::adopt(new CWin32IconHandleURI(handle));
}

}  // namespace ovra::win32
