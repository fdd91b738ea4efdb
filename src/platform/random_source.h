#pragma once

#include <cstdint>
#include <random>

namespace vantoli::platform
{

// Where the draws come from; injected so that tests and scripted runs can repeat a pick.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // A uniformly distributed integer in [0, n); n > 0.
    virtual std::uint64_t Below(std::uint64_t n) = 0;
};

// A 64-bit Mersenne Twister seeded once. Reseeding before every draw, from a clock that may not
// have moved, would repeat draws; one well-seeded engine per run does not.
class SeededRandom : public RandomSource
{
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_engine(seed)
    { }

    std::uint64_t Below(std::uint64_t n) override;

private:
    std::mt19937_64 m_engine;
};

// A fresh seed from the system's random device mixed with the clock.
std::uint64_t FreshSeed();

} // namespace vantoli::platform
