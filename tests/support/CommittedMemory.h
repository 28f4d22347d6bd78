#pragma once

#include <cstdint>

namespace testsupport {

// The bytes of private memory that the process has committed (heaps, stacks, the blocks
// of every allocator in it), summed over its address space with VirtualQuery: under Wine
// the process memory counters give nothing usable (PrivateUsage reads 0). For a test that
// memory stays bounded while something runs many times.
//
//   const uint64_t before = committedPrivateBytes();
//   for (int i = 0; i < 20000; ++i) stream->Reset();
//   EXPECT_LT(committedPrivateBytes() - before, 8u << 20);
uint64_t committedPrivateBytes();

}  // namespace testsupport
