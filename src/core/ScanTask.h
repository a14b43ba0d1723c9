#pragma once

#include "core/AppState.h"

#include <thread>

// A running scan: its worker thread, which can be asked to stop.
struct AppState::ScanTask {
    std::jthread thread;
};
