#pragma once

#include <cstddef>

namespace vantoli::testing
{

// Measures the most heap memory held at once through operator new while it lives, over what was
// held when it started. A test program that links allocation_meter.cpp counts every allocation of
// the standard containers; it replaces the global operator new and delete.
class AllocationMeter
{
public:
    AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    std::size_t peakBytes() const;

private:
    std::size_t m_baseline;
};

} // namespace vantoli::testing
