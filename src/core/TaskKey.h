#pragma once

#include "catalog/Date.h"

#include <QString>

#include <cstdint>

// A drive's background task: its scan or its thumbnail job.
struct TaskKey {
    enum class Step : int { scan = 1, thumbnails = 2 };

    int64_t drive = 0;
    Step step = Step::scan;

    friend bool operator==(const TaskKey&, const TaskKey&) = default;
    friend bool operator<(const TaskKey& a, const TaskKey& b)
    {
        return a.drive != b.drive ? a.drive < b.drive : a.step < b.step;
    }
};

// How a task ended, shown in the task list for a while.
struct TaskOutcome {
    bool failed = false;
    QString summary;
    Date at;

    friend bool operator==(const TaskOutcome&, const TaskOutcome&) = default;
};
