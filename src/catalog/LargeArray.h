#pragma once

#include <cstddef>
#include <vector>

// Memory that a big listing fills at once (tens of megabytes for a folder of 200,000 entries) is
// new to the process, and the system hands it over page by page at first touch; on a virtual
// machine each of those faults costs more than reading the row that fills it. Asking for large
// pages turns thousands of faults into a few dozen. Only advice: it changes nothing when the
// system keeps large pages off, and nothing under one large page (2 MiB on most systems).
void adviseLargePages(const void* data, std::size_t bytes);

// Room for `count` elements taken once, on large pages where the system has them.
template <typename T>
void reserveLarge(std::vector<T>& array, std::size_t count)
{
    if (count <= array.capacity())
        return;
    array.reserve(count);
    adviseLargePages(array.data(), array.capacity() * sizeof(T));
}
