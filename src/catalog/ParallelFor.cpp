/*
 * Counts the CPUs this process may use, at least one.
 */
#include "catalog/ParallelFor.h"

#include <sched.h>

std::size_t usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::size_t(std::max(1, CPU_COUNT(&set)));
    // Reached when the affinity call fails; hardware_concurrency may give 0.
    return std::max(1u, std::thread::hardware_concurrency());
}
