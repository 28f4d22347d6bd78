#pragma once

#include "core/CObject.h"
#include "core/ISimpleThreadLocalStorageFactory.h"
#include "core/P.h"

namespace ovra::win32 {

// Makes CSimpleThreadLocalStorage slots. The process's one is a registry singleton,
// made by createSimpleThreadLocalStorageFactory: the class has no static create of its
// own, since that name is the factory operation.
class CSimpleThreadLocalStorageFactory : public CObject,
                                         public virtual ISimpleThreadLocalStorageFactory {
public:
  P<ISimpleThreadLocalStorage> create() override;
};

}  // namespace ovra::win32
