#pragma once

#include <QString>

#include <optional>

// Whether the application starts when the user logs in. The system's record is the only truth:
// nothing is cached, so a change made elsewhere shows at the next read.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Registers (on) or unregisters (off) the application; the reason when that failed.
    virtual std::optional<QString> setEnabled(bool on) = 0;
};
