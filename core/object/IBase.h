#pragma once

#include <typeinfo>

namespace ovra {

class String;
struct CastPart;

// The root of every interface. Interfaces inherit it virtually, so an object that
// implements many interfaces still has one IBase and one reference count.
//
//   P<IFoo> foo = CFoo::create();      // count 1, adopted
//   P<IBar> bar(cast<IBar>(foo.get())); // count 2
class IBase {
public:
  virtual ~IBase() {}
  virtual void addRef() const = 0;
  // Drops one reference; the last one destroys the object.
  virtual void release() const = 0;
  // The cast hook: false refuses every cast; otherwise `outer` may name an object that
  // answers casts in this one's place and `parts` a list of objects offered as parts.
  // Callers set both outputs to null beforehand.
  virtual bool getCastDelegates(const std::type_info& wanted, IBase*& outer, CastPart*& parts) = 0;
  // Stores a text describing the object in `out` and returns `out`.
  virtual String& toString(String& out) const = 0;
};

// A node of the part list handed out by getCastDelegates. The list belongs to the
// object that hands it out.
struct CastPart {
  IBase* part;
  CastPart* next;
};

}  // namespace ovra
