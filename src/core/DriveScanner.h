#pragma once

#include "catalog/ScanProgress.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>

// What the coordinator needs of the scanner: walk a mounted volume into a new snapshot of the
// drive's index. Runs on a worker thread; progress arrives on that thread.
class DriveScanner {
public:
    // Thrown when the stop was requested; the scanner has then removed what it wrote and the
    // previous index stays. Never a failure.
    class Cancelled : public std::exception {
    public:
        const char* what() const noexcept override { return "scan cancelled"; }
    };

    using ProgressHandler = std::function<void(const ScanProgress&)>;

    virtual ~DriveScanner() = default;
    // The scan's totals; any other exception is the scan's failure.
    virtual ScanProgress scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName,
                              const ProgressHandler& progress, std::stop_token stop) = 0;
};
