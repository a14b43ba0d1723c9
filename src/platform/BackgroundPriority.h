#pragma once

// Where the threads of background work stand beside the threads a person waits on. The program's
// background work (tasks nobody waits on frame by frame, the whole-archive reads) yields to the
// desktop. A test on a loaded machine runs it evenly instead: its bounds are meant to measure the
// work, not the sliver of a core a yielding thread gets beside a busy machine's every other thread.
enum class BackgroundPriority {
    yielding,
    even,
};

// Gives the calling thread the priority. Linux keeps a nice value per thread, so only it moves; a
// thread that yields cannot take its place back without privileges, hence a choice made up front.
void applyBackgroundPriority(BackgroundPriority priority);
