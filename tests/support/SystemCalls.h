#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// The system call a thread is in, as the kernel tells it (/proc/<pid>/task/<tid>/syscall): tests
// use it to see that a thread is asleep in a given call.
namespace SystemCalls {

// The number of the call the thread of /proc folder `task` is in; -1 when it is in none (running,
// or asleep outside one) or the file cannot be read.
inline long current(const std::string& task)
{
    const int fd = ::open((task + "/syscall").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    // "running", or "-1 sp pc" when asleep outside a call.
    if (n <= 0 || text[0] < '0' || text[0] > '9')
        return -1;
    return std::strtol(text, nullptr, 10);
}

// Whether the numbers the kernel tells are this program's own. Under a user-mode emulator (an
// arm64 program run by qemu-user on x86-64) the kernel sees the emulator's calls, numbered as the
// machine's own architecture numbers them, and cannot tell which call of the program's a thread
// is in.
inline bool numbersAreOwn()
{
    // Read by this thread, the file names the read that reads it.
    static const bool own = current("/proc/thread-self") == SYS_read;
    return own;
}

inline constexpr const char* notOwnReason =
    "the kernel does not tell this program's own system calls (as under a user-mode emulator), so a "
    "thread's sleep in one cannot be seen";

} // namespace SystemCalls
