#pragma once

#include "core/object/IBase.h"

namespace ovra {

class IDataInStream;
class IDataOutStream;

// An object that writes itself to a typed data stream and reads itself back.
//
//   block->serialize(out);
//   copy->deserialize(in);  // copy now equals block
class ISerializable : public virtual IBase {
public:
  virtual void serialize(IDataOutStream& out) const = 0;
  // Replaces the object's state with what the stream holds; true when done. The
  // stream's errors pass to the caller.
  virtual bool deserialize(IDataInStream& in) = 0;
};

}  // namespace ovra
