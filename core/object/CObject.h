#pragma once

#include "core/object/CReferencable.h"
#include "core/object/IBase.h"

namespace ovra {

// The base of every concrete class: a reference count plus the one virtual IBase.
//
//   class CThing : public CObject, public virtual IThing { ... };
//   P<IThing> thing = P<IThing>::adopt(new CThing());
class CObject : public CReferencable, public virtual IBase {
public:
  CObject() {}
  CObject(const CObject&) = default;
  ~CObject() override {}

  void addRef() const override { CReferencable::addRef(); }
  void release() const override { CReferencable::release(); }
  // Every object accepts casts and has neither an outer object nor parts.
  bool getCastDelegates(const std::type_info& wanted, IBase*& outer, CastPart*& parts) override;
  // The run-time class name followed by " object".
  String& toString(String& out) const override;
};

}  // namespace ovra
