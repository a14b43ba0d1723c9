/*
 * Fills the DriveScanner interface with a scan that fails as soon as it is called.
 */
#pragma once

#include "core/DriveScanner.h"

#include <stdexcept>

// Benchmarks of the window scan no volume.
class NoScanner final : public DriveScanner {
public:
    ScanProgress scan(int64_t, const std::string&, const std::string&, DriveKind, const ProgressHandler&,
                      std::stop_token) override
    {
        // Thrown before any progress is reported; the caller gets no ScanProgress.
        throw std::runtime_error("not scanning in this benchmark");
    }
};
