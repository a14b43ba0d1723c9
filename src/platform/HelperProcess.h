#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <sys/types.h>

// A helper program of our own, run as a child with one socket for its standard input and output:
// for work whose memory must go back to the system with the process that did it. Used by one
// thread at a time. Every exchange has a deadline, so a helper that hangs costs a time-out, not
// a thread; a helper that dies reads as a failed exchange, never as a signal to this process.
class HelperProcess {
public:
    // Starts `program` (an absolute path, run without a shell and with no arguments) in a process
    // group of its own; absent when it cannot be started, with errno telling why. Besides its
    // socket the child keeps this process's standard error, so that what it says lands where
    // ours does, and inherits no other descriptor.
    static std::unique_ptr<HelperProcess> start(const std::string& program);

    // Ends the child at once and reaps it: a helper holds nothing that could be lost.
    ~HelperProcess();

    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Writes all `size` bytes, or reads exactly `size` bytes, before `deadline`; false when the
    // child is gone, the socket fails or the deadline passes.
    bool send(const void* data, std::size_t size, std::chrono::steady_clock::time_point deadline);
    bool receive(void* data, std::size_t size, std::chrono::steady_clock::time_point deadline);

    pid_t pid() const { return m_pid; }

private:
    HelperProcess(pid_t pid, int socket) : m_pid(pid), m_socket(socket) { }

    pid_t m_pid;
    int m_socket;
};
