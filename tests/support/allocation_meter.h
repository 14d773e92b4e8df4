#pragma once

// Measures the heap a piece of code takes, for tests that bound what a reader
// may allocate. Linking qf_testsupport_allocations into a test binary puts a
// thin counting layer over the C library's malloc family, which operator new,
// Qt's containers and every library in the process go through.

#include <cstddef>

namespace qf::test {

// Counts the calling thread's allocations while it lives (meters do not nest).
class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    // The most bytes held at once, over what was held when the meter started,
    // by blocks this thread took and let go (usable sizes, as the allocator
    // hands them out).
    std::size_t peak() const;
    // Every byte taken, let go or not.
    std::size_t taken() const;
};

// True when the counting layer is linked in (a meter reads 0 otherwise).
bool allocationsCounted();

}  // namespace qf::test
