#pragma once

#include "catalog/DriveKind.h"
#include "catalog/ScanProgress.h"
#include "platform/TaskCancelled.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

// What the coordinator needs of the scanner: walk a mounted volume into a new snapshot of the
// drive's index. Runs on a worker thread; progress arrives on that thread.
class DriveScanner {
public:
    using ProgressHandler = std::function<void(const ScanProgress&)>;

    virtual ~DriveScanner() = default;
    // The scan's totals. TaskCancelled when the stop was requested (the scanner has removed what
    // it wrote and the previous index stays; never a failure); any other exception is a failure.
    // `kind` is the drive's as the catalog holds it (chosen by hand, else detected): how the
    // volume may be read, not what is read.
    virtual ScanProgress scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName,
                              DriveKind kind, const ProgressHandler& progress, std::stop_token stop) = 0;
};
