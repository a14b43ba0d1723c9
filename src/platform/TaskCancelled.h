#pragma once

#include <exception>
#include <stop_token>

// Thrown by background work that noticed it was asked to stop. It ends the work like an error
// but is never reported to the user as a failure.
class TaskCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }

    static void throwIfRequested(const std::stop_token& stop)
    {
        if (stop.stop_requested())
            throw TaskCancelled();
    }
};
