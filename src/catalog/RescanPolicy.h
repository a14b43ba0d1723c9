#pragma once

#include "catalog/Date.h"
#include "catalog/RawTextEnum.h"

#include <QString>

#include <optional>

class Settings;

enum class RescanPolicyCase { manual, once, everyConnect, daily, weekly, monthly };

// When a drive of the archive that has just been mounted is scanned again.
class RescanPolicy : public RawTextEnum<RescanPolicy, RescanPolicyCase, 6> {
public:
    using RawTextEnum::RawTextEnum;
    using enum RescanPolicyCase;
    static constexpr std::array<std::string_view, 6> rawTexts{"manual", "once",   "everyConnect",
                                                             "daily",  "weekly", "monthly"};

    QString displayName() const;

    // `initial` is true for a volume reported when the watcher starts (already mounted, or
    // re-reported after a rename), false for a real connect. Only everyConnect looks at it.
    bool isDue(std::optional<Date> lastScanAt, bool initial, Date now) const;

    // The policy in the settings (key rescanPolicy); anything unreadable is manual.
    static RescanPolicy current(const Settings& settings);
    static RescanPolicy current();
};
