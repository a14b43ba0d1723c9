#pragma once

#include "core/AppState.h"

#include <atomic>

// A lookup for one cache key, with every view waiting for it.
struct AppState::ThumbnailRequest {
    std::vector<ThumbnailWaiting> waiting;
    // Cleared once nobody waits any more: a read not yet begun is skipped.
    std::atomic<bool> wanted{true};
};

struct AppState::ThumbnailReadGate {
    std::atomic<bool> filesMoving{false};
};
