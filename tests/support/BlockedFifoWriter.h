#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// A program blocked in opening a FIFO for writing, as one feeding a pipe waits for its reader.
// Any open of the FIFO for reading, even one closed at once, lets it go on: whether it went on
// tells whether something opened the FIFO.
class BlockedFifoWriter {
public:
    explicit BlockedFifoWriter(std::string path) : m_path(std::move(path)), m_thread([this] { run(); })
    {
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

    bool asleep() const { return inOpen(); }

    // Whether the writer went on before it was released. A writer let go has run on within
    // moments; a quiet writer is given a little time to show it stays asleep.
    bool wentOn() const
    {
        for (int i = 0; i < 300 && !m_done; ++i)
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
        std::ifstream current("/proc/self/task/" + std::to_string(m_tid.load()) + "/syscall");
        long number = -1;
        current >> number;
        return number == SYS_openat || number == SYS_open;
    }

    std::string m_path;
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_wokeEarly{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
