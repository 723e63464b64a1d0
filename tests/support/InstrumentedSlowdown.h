#pragma once

namespace vx::test {

// How many times slower the sanitizer builds run instrumented code (and every
// allocation): the room a time bound measured against a behaviour's own limit
// gets there, so that the bound still tells a bounded behaviour from an
// unbounded one instead of timing the instrumentation.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kInstrumentedSlowdown = 4;
#else
inline constexpr int kInstrumentedSlowdown = 1;
#endif

} // namespace vx::test
