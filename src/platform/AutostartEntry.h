#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The desktop's record that starts the application when the user logs in: an XDG autostart
// entry, $XDG_CONFIG_HOME/autostart/cairnkeeper.desktop (~/.config when the variable is empty or
// not an absolute path), built from the environment's bytes as the catalog folder is, so a home
// folder whose name is not valid UTF-8 is still the right one. Nothing is cached: every call
// reads the environment and the file anew, so a change made elsewhere (a desktop's startup
// settings) shows at the next read.
class AutostartEntry {
public:
    // `program` is the binary the entry starts; `entry` the desktop entry whose "Exec=@EXEC@" line
    // names it (the application's own by default).
    explicit AutostartEntry(QString program, QByteArray entry = defaultEntry());

    static std::string file();
    static QByteArray defaultEntry();

    // The file exists and neither hides itself (Hidden=true) nor is switched off for GNOME
    // (X-GNOME-Autostart-enabled=false).
    bool isEnabled() const;
    // Writes the entry whole or not at all (on), or deletes it (off); the reason when that failed.
    std::optional<QString> setEnabled(bool on) const;

    // The Exec value that starts `program`: the path in double quotes, with the characters the
    // format reserves inside quotes escaped, then written as a string value (backslashes doubled,
    // line breaks and tabs escaped) with "%" doubled, as no field code is meant.
    static QString execValue(const QString& program);

private:
    QString m_program;
    QByteArray m_entry;
};
