/*
 * Replaces the global operator new and delete to keep a running total of held heap bytes and its
 * peak, both atomics shared by all threads. A meter notes the total at its start and later reports
 * how far the peak rose above it. Meters must not overlap, since starting one resets the shared
 * peak.
 */
#include "support/allocation_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<std::size_t> g_heldBytes{0};
std::atomic<std::size_t> g_peakBytes{0};

void* allocate(std::size_t size) noexcept
{
    // malloc(0) may return null, which operator new would take for a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        // Counts the usable size, which release can find again from the pointer alone.
        const std::size_t held = g_heldBytes += ::malloc_usable_size(block);
        std::size_t peak = g_peakBytes.load();
        // A failed exchange reloads peak, so a higher value from another thread ends the loop.
        while (held > peak && !g_peakBytes.compare_exchange_weak(peak, held)) { }
    }
    return block;
}

void release(void* block) noexcept
{
    if (block != nullptr) {
        // The size must be read before the block is freed.
        g_heldBytes -= ::malloc_usable_size(block);
        std::free(block);
    }
}

void* allocateOrThrow(std::size_t size)
{
    void* block = allocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* block) noexcept
{
    release(block);
}
void operator delete[](void* block) noexcept
{
    release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

namespace vantoli::testing
{

AllocationMeter::AllocationMeter()
    : m_baseline(g_heldBytes.load())
{
    // Drops any peak from before this meter.
    g_peakBytes = m_baseline;
}

std::size_t AllocationMeter::peakBytes() const
{
    return g_peakBytes.load() - m_baseline;
}

} // namespace vantoli::testing
