#pragma once

#include "catalog/Drive.h"

#include <cstdint>
#include <vector>

// The drive list of one read of the catalog, with the read's number. Reads of the drive rows are
// numbered in the order they ran, one after another on one queue: a list with a higher number is
// never older than one with a lower, whichever thread asked for it and whenever its answer
// reaches the window.
struct NumberedDrives {
    std::vector<Drive> drives;
    uint64_t read = 0;
};
