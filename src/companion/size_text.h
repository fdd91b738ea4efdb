#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantoli::companion
{

// A count with its noun, singular for one: "1 file", "0 files", "2 directories".
std::string CountText(std::uint64_t count, std::string_view singular, std::string_view plural);

// A byte count as exact bytes and, from 1 KiB on, in the largest binary unit that keeps it at 1 or
// more, to one decimal, rounded down so that it never shows more than there is: "512 bytes",
// "1 byte", "1536 bytes (1.5 KiB)", "33554432 bytes (32.0 MiB)", "1073741824 bytes (1.0 GiB)".
std::string SizeText(std::uint64_t bytes);

} // namespace vantoli::companion
