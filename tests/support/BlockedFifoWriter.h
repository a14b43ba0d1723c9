#pragma once

#include "support/SystemCalls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// A program blocked in opening a FIFO for writing, as one feeding a pipe waits for its reader.
// Any open of the FIFO for reading, even one closed at once, lets it go on: whether it went on
// tells whether something opened the FIFO, where the kernel tells the program's system calls
// (canTell).
class BlockedFifoWriter {
public:
    explicit BlockedFifoWriter(std::string path) : m_path(std::move(path)), m_thread([this] { run(); })
    {
        if (!canTell())
            return;
        // Asleep in its open: the thread's current system call is openat.
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!inOpen() && std::chrono::steady_clock::now() < cap)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BlockedFifoWriter()
    {
        m_released = true;
        const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (reader >= 0)
            ::close(reader);
    }
    BlockedFifoWriter(const BlockedFifoWriter&) = delete;
    BlockedFifoWriter& operator=(const BlockedFifoWriter&) = delete;

    static bool canTell() { return SystemCalls::numbersAreOwn(); }

    bool asleep() const { return inOpen(); }

    // Whether the writer went on before it was released. An open of the FIFO wakes the writer at
    // once and it never sleeps in its open again: a writer asleep there now was let go by nothing
    // done before. One woken is waited for until it has run on (bounded only against a hang).
    bool wentOn() const
    {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_done && !sleepingInOpen() && std::chrono::steady_clock::now() < cap)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_done && m_wokeEarly;
    }

private:
    void run()
    {
        m_tid = pid_t(::syscall(SYS_gettid));
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        m_wokeEarly = !m_released;
        if (fd >= 0)
            ::close(fd);
        m_done = true;
    }

    bool inOpen() const
    {
        if (m_tid == 0 || m_done)
            return false;
        const long number = SystemCalls::current("/proc/self/task/" + std::to_string(m_tid.load()));
#ifdef SYS_open
        if (number == SYS_open)
            return true;
#endif
        return number == SYS_openat;
    }

    // In its open and asleep, waiting for a reader (a thread woken is runnable until it runs).
    bool sleepingInOpen() const
    {
        if (!inOpen())
            return false;
        std::ifstream stat("/proc/self/task/" + std::to_string(m_tid.load()) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "tid (name) S ...": the state follows the name, which may hold anything.
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S' && inOpen();
    }

    std::string m_path;
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_wokeEarly{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
