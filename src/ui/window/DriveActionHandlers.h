#pragma once

#include <cstdint>
#include <functional>

// What a drive's buttons ask for, by drive id. The container of a card or row, or the binder of a
// single placement, routes them to the coordinator; an empty handler does nothing.
struct DriveActionHandlers {
    std::function<void(int64_t)> startScan;
    std::function<void(int64_t)> cancelScan;
    // Shows the drive's browser.
    std::function<void(int64_t)> open;
    std::function<void(int64_t)> eject;
};
