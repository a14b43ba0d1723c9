#pragma once

#include "catalog/RawTextEnum.h"

#include <QIcon>

class Settings;

enum class AppIconChoiceCase { blue, neon };

// The application's icon: the standard blue one or the neon one (the resource "AppIconNeon").
// Stored under the setting `appIcon` by its raw text.
class AppIconChoice : public RawTextEnum<AppIconChoice, AppIconChoiceCase, 2> {
public:
    using RawTextEnum::RawTextEnum;
    using enum AppIconChoiceCase;
    static constexpr std::array<std::string_view, 2> rawTexts{"blue", "neon"};

    // `neon` only for exactly "neon"; everything else, an absent key included, is `blue`.
    static AppIconChoice fromDefaults();
    static AppIconChoice fromDefaults(const Settings& settings);

    // The icon of a choice: the neon resource when it loads, else the standard icon.
    static QIcon icon(AppIconChoice choice);
    // Sets it as the icon of every window of the application. Main thread.
    static void apply(AppIconChoice choice);

    // Where the two icons live among the resources.
    static constexpr const char* standardResource = ":/icons/cairnkeeper.svg";
    static constexpr const char* neonResource = ":/icons/AppIconNeon.svg";
};
