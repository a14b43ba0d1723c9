/*
 * Sets the calling thread's nice value to 10 when it should yield.
 */
#include "platform/BackgroundPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void applyBackgroundPriority(BackgroundPriority priority)
{
    if (priority == BackgroundPriority::yielding)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}
