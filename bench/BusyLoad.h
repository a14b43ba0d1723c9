#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A load made by the benchmark itself, as other programs make it on a person's computer:
// `threads` busy threads that may run on every online core, whatever cores the benchmark is
// pinned to (taskset), at normal priority, until destroyed. With 20 threads on 8 cores the load
// average settles near 20 plus the benchmark's own.
class BusyLoad {
public:
    explicit BusyLoad(int threads);
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    int threads() const { return int(m_threads.size()); }
    // Processor time the busy threads have had so far, in milliseconds: taken from the process's
    // own, it leaves the work measured.
    double cpuMilliseconds() const;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The process's processor time so far, in milliseconds, all threads.
double processCpuMilliseconds();

// "load average 1.2, 8 online cores, runs on 2 (0-1), 20 busy threads": the conditions of a figure.
std::string loadConditions(int busyThreads);
