#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/ISimpleThreadLocalStorageFactory.h"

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
