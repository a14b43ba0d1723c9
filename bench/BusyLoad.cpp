/*
 * Keeps cores busy with threads that only compute, and reads processor clocks so that a benchmark
 * can tell its own time from theirs. The constructor starts the threads, which spin until the
 * destructor sets the shared stop flag and joins them. The clock readings are running totals, so a
 * caller takes the difference of two.
 */
#include "BusyLoad.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

BusyLoad::BusyLoad(int threads)
{
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (int t = 0; t < threads; ++t) {
        m_threads.emplace_back([this, online] {
            cpu_set_t all;
            CPU_ZERO(&all);
            for (long cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
                CPU_SET(int(cpu), &all);
            // Fails quietly where a cgroup forbids some cores: the thread keeps the process's.
            ::sched_setaffinity(0, sizeof all, &all);
            // volatile makes each step a real load and store, so the optimizer cannot drop a loop
            // whose result nobody reads.
            volatile unsigned long long x = 1;
            while (!m_stop.load(std::memory_order_relaxed)) {
                // The flag is read once per batch, so a stop waits for at most one batch.
                for (int i = 0; i < 100000; ++i)
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            }
        });
    }
}

BusyLoad::~BusyLoad()
{
    m_stop = true;
    for (std::thread& thread : m_threads)
        thread.join();
}

namespace {

double clockMilliseconds(clockid_t clock)
{
    timespec t{};
    if (::clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

double BusyLoad::cpuMilliseconds() const
{
    double total = 0;
    for (const std::thread& thread : m_threads) {
        clockid_t clock;
        // The handles stay valid because the threads are joined only in the destructor; a clock
        // that cannot be read adds 0.
        if (::pthread_getcpuclockid(const_cast<std::thread&>(thread).native_handle(), &clock) == 0)
            total += clockMilliseconds(clock);
    }
    return total;
}

double processCpuMilliseconds()
{
    return clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

std::string loadConditions(int busyThreads)
{
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    int usable = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        usable = CPU_COUNT(&set);
    char text[160];
    std::snprintf(text, sizeof text, "load average %.1f, %ld online cores, runs on %d, %d busy threads", load,
                  ::sysconf(_SC_NPROCESSORS_ONLN), usable, busyThreads);
    return text;
}
