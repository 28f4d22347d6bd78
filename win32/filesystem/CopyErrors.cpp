#include "win32/filesystem/CopyErrors.h"

#include "core/errors/CFileError.h"
#include "core/errors/localize.h"
#include "core/win32/Win32Error.h"

namespace ovra::win32 {

void throwCopyError(const IURI& source, const IURI& destination, DWORD error) {
  String sourceText;
  String destinationText;
  const String text = localize(String("ovra.CFileSystem.CopyFileFailed"),
                               String("Error copying file '%SRC%' to '%DEST%' (%MSG%)."))
                          .replaceAll(String("%SRC%"), source.toString(sourceText))
                          .replaceAll(String("%DEST%"), destination.toString(destinationText))
                          .replaceAll(String("%MSG%"), getErrorText(error));
  throw CFileError(text, nullptr);
}

void throwCopyOrMoveError(const char* key, const char* defaultText, const IURI& source,
                          const IURI& destination) {
  String sourceText;
  String destinationText;
  throw CFileError(localize(String(key), String(defaultText))
                       .replaceAll(String("%SRC%"), source.toString(sourceText))
                       .replaceAll(String("%DEST%"), destination.toString(destinationText)),
                   nullptr);
}

}  // namespace ovra::win32
