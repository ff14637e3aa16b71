// The number of allocations so far (operator new, every form), in a program linked with
// bench/alloc_counter.cpp.
#pragma once

#include <cstdint>

uint64_t allocationCount();
