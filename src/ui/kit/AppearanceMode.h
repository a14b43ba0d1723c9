#pragma once

#include "catalog/RawTextEnum.h"

class Settings;

enum class AppearanceModeCase { system, light, dark };

// The user's choice of look: follow the desktop, always light or always dark. Stored under the
// setting `appearance` by its raw text.
class AppearanceMode : public RawTextEnum<AppearanceMode, AppearanceModeCase, 3> {
public:
    using RawTextEnum::RawTextEnum;
    using enum AppearanceModeCase;
    static constexpr std::array<std::string_view, 3> rawTexts{"system", "light", "dark"};

    // The stored choice; `system` when absent or matching no case exactly.
    static AppearanceMode fromDefaults();
    static AppearanceMode fromDefaults(const Settings& settings);

    // Sets the look of the whole application (Fusion with the application's palettes). `system`
    // follows the desktop's colour scheme, also when it changes later, and falls back to the
    // style's own palette when the desktop states no preference. Main thread.
    static void apply(AppearanceMode mode);
    // The mode applied last.
    static AppearanceMode applied();
};
