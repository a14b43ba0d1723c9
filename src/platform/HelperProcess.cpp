#include "platform/HelperProcess.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits until the socket is ready for `events`; false once the deadline has passed or the
// socket failed.
bool ready(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd entry{socket, events, 0};
        const int n = ::poll(&entry, 1, int(std::min<long long>(left.count() + 1, 60'000)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n > 0)
            return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

// Moves all `size` bytes through `socket` with `step` (a send or a receive that never blocks),
// waiting for the socket before each step; false once the socket fails, the child's end closes
// or the deadline passes.
template <typename Byte, typename Step>
bool whole(int socket, Byte* bytes, std::size_t size, short events, std::chrono::steady_clock::time_point deadline,
           Step step)
{
    while (size > 0) {
        if (!ready(socket, events, deadline))
            return false;
        const ssize_t n = step(bytes, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::unique_ptr<HelperProcess> HelperProcess::start(const std::string& program)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies; every other descriptor is closed in the child.
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A group of its own: a terminal's Ctrl-C goes to this process, which ends its helpers itself,
    // rather than to helpers in the middle of an exchange.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        errno = failed;
        return nullptr;
    }
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, ends[0]));
}

HelperProcess::~HelperProcess()
{
    ::close(m_socket);
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
}

bool HelperProcess::send(const void* data, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    return whole(m_socket, static_cast<const char*>(data), size, POLLOUT, deadline,
                 [this](const char* bytes, std::size_t left) {
                     // MSG_NOSIGNAL: a child that is gone must not end this process with SIGPIPE.
                     return ::send(m_socket, bytes, left, MSG_NOSIGNAL | MSG_DONTWAIT);
                 });
}

bool HelperProcess::receive(void* data, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    return whole(m_socket, static_cast<char*>(data), size, POLLIN, deadline,
                 [this](char* bytes, std::size_t left) { return ::recv(m_socket, bytes, left, MSG_DONTWAIT); });
}
