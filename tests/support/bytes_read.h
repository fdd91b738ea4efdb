#pragma once

#include <cstdint>

namespace vantoli::testing
{

// The bytes this process has read from files so far (the kernel's count of read calls), so that a
// test can tell a reader that stops early from one that reads a file through.
std::uint64_t BytesReadSoFar();

} // namespace vantoli::testing
