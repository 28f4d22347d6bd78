#include "win32/filesystem/CIconFactory.h"

namespace ovra::win32 {

P<CIconFactory> CIconFactory::create() {
  return P<CIconFactory>::adopt(new CIconFactory());
}

}  // namespace ovra::win32
