#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "win32/filesystem/icons/IIcon.h"

namespace ovra {

// Turns icon URIs into icons, names the standard shell icons by URI and packs pixels
// into an icon URI; the one factory is getIconFactory(). The schemes, compared without
// regard to case:
// - "winsysicon:<index>": an entry of the shell's small system image list;
// - "iconfile:<host and path of a file URI>#<index>": an icon file, or with an index
//   other than -1 the icon of that index in a module or icon file;
// - "winresicon:<module path or name>,<index>": an icon of a module, a negative index
//   naming a resource ID;
// - "embeddedresourceicon:<Base64>": 32-bit pixels carried in the URI
//   (makeEmbeddedIconURI);
// - "winModRes", "winHandle" and any other URI, a "file" URI above all: see
//   loadIconFromURI.
//
//   P<IIcon> icon = getIconFactory()->loadIcon(*getIconFactory()->getStandardIconURI(2));
class IIconFactory : public virtual IBase {
public:
  // A new icon object of its own, never null, sized as a small icon where the source
  // offers sizes. Throws CError "Error loading icon '<URI>'." (localized under
  // "ovra.gui.win32.CIconFactory.loadIcon") when nothing could be loaded (packed pixels
  // whose header does not match their data among it), CError "CIconFactory::loadIcon:
  // ResourceIcon with URI: <URI> could not be loaded" when a module yields no icon, and
  // CParseError when an index or handle that must be a number is none.
  virtual P<IIcon> loadIcon(const IURI& uri) = 0;
  // A new URI of a standard shell icon: kind 1 is the icon of a file type without one of
  // its own, kind 2 that of executables; kinds 0 to 12 are known, any other gives
  // "winresicon:shell32,-1".
  virtual P<IURI> getStandardIconURI(int kind) = 0;
  // An "embeddedresourceicon" URI of `rows` rows of 32-bit pixels (blue, green, red,
  // alpha), the first row at `pixels`, each next one bytesPerRow bytes further; the
  // image is bytesPerRow / 4 pixels wide. Throws CInvalidArgError when the width or the
  // row count is below 1 or above 4096, or `pixels` is null; COutOfmemoryException when
  // the text cannot be had.
  virtual P<IURI> makeEmbeddedIconURI(const void* pixels, int bytesPerRow, int rows) = 0;
};

}  // namespace ovra
