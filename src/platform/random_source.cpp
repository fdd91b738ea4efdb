#include "platform/random_source.h"

#include <chrono>
#include <limits>

namespace vantoli::platform
{

std::uint64_t SeededRandom::Below(std::uint64_t n)
{
    // Rejection of the engine's top remainder makes every value exactly equally likely, and the
    // result the same on every standard library (std::uniform_int_distribution's is not).
    const std::uint64_t limit
        = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    std::uint64_t value = m_engine();
    while (value >= limit) {
        value = m_engine();
    }
    return value % n;
}

std::uint64_t FreshSeed()
{
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t deviceBits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return deviceBits ^ (clock * 0x9E3779B97F4A7C15ULL);
}

} // namespace vantoli::platform
