#pragma once

#include <QString>

#include <optional>
#include <string>

// The questions drive access puts to the user; the windows that ask them live with the widgets.
class AccessPrompt {
public:
    virtual ~AccessPrompt() = default;

    // A modal panel that picks one existing folder (no files, no new folders), opened at
    // `startFolder` with the application in front. The chosen folder, or none when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& startFolder, const QString& acceptLabel,
                                                    const QString& message) = 0;

    // A modal alert with two buttons; true when the first was chosen.
    virtual bool confirm(const QString& message, const QString& informativeText, const QString& firstButton,
                         const QString& secondButton) = 0;
};
