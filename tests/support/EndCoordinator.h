#pragma once

#include "core/AppState.h"
#include "core/TaskBoard.h"
#include "support/CoreFakes.h"
#include "support/FailureBound.h"

#include <gtest/gtest.h>

#include <memory>

// Waits until a coordinator made by a test has checked the catalog, written what waited for the
// check (the rows of drives mounted at the start) and ended the start's clean-up: that clean-up
// deletes the rows of every snapshot but a drive's recorded one, so rows a test writes for a
// rescan meanwhile would vanish on a loaded machine.
inline void waitForStartUp(AppState& state)
{
    EXPECT_TRUE(waitUntil([&] { return !state.isCheckingCatalog(); }));
    EXPECT_TRUE(waitUntil([&] { return !state.tasks().isRunning(TaskKind::cleanup, 0); }));
}

// Stops the coordinator's tasks and waits for their bodies, without running the event loop: what
// a test connected to the coordinator may have captured is gone once its body has returned.
// Whether they all ended within the failure bound. (Scenes use it too: no test framework here.)
inline bool stopTasks(AppState* state)
{
    if (!state)
        return true;
    state->tasks().stopAll();
    return state->tasks().waitForAll(failureBoundMs);
}

// Ends a coordinator made by a test. Its tasks end while the pointer still points at it: a test's
// callback on a worker (a lister, a fake's body) may reach the coordinator through the fixture,
// and `reset` nulls the pointer before the destructor waits for the workers. Whether the tasks
// ended within the failure bound (the destructor then waits for them regardless).
inline bool endCoordinator(std::unique_ptr<AppState>& state)
{
    const bool ended = stopTasks(state.get());
    state.reset();
    return ended;
}
