#pragma once

#include <cstdint>

#include "streams/IInStream.h"
#include "streams/IOutStream.h"

namespace ovra {

class IProgressListener;

// Copies what remains of the input to the output in blocks of bufferSize bytes (65,536
// when 0 or less). The listener, when given, hears (input position, input size) after
// each block is read; false stops the copy before that block is written, and the
// result is false. The output is neither flushed nor closed. Throws what the streams
// and the listener throw.
//
//   bool whole = copyStream(*in, *out, listener, 0);
bool copyStream(IInStream& input, IOutStream& output, IProgressListener* progress,
                int32_t bufferSize);

}  // namespace ovra
