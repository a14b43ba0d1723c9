#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>

class QSettings;

// The user's settings, kept in an INI file. Readers are typed: a missing key, or a value that
// does not read as the asked type, gives the caller's default. INI stores text, so only the
// texts "true" and "false" are booleans and numbers must parse completely. The file can be edited
// by hand: a real that is not finite reads as the default too, and the readers with a range
// keep a value inside it.
// Values are read from the file's current state at every call; nothing is cached by callers.
class Settings : public QObject {
    Q_OBJECT
public:
    // The settings of this user: QSettings' INI file for organisation and application "Cairnkeeper".
    static Settings& shared();

    // Settings kept in the INI file at `path` (tests, and the import of older settings).
    explicit Settings(const QString& path, QObject* parent = nullptr);
    ~Settings() override;

    QString fileName() const;
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    QStringList keys() const;

    bool boolean(const QString& key, bool defaultValue) const;
    QString text(const QString& key, const QString& defaultValue = {}) const;
    qint64 integer(const QString& key, qint64 defaultValue) const;
    double real(const QString& key, double defaultValue) const;
    // A real kept between `low` and `high`.
    double real(const QString& key, double defaultValue, double low, double high) const;
    // A folder path the program may use: absolute and without a NUL (which would cut the path
    // short where the system reads it). Anything else reads as empty: the key's default.
    QString folder(const QString& key) const;
    // Whether the key holds a value that `folder` does not take (empty is the default, taken).
    bool refusesFolder(const QString& key) const;
    QStringList textList(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

    // Whether a newly connected volume that is not in the archive is offered for adding.
    bool askOnConnect() const;

    // The settings file of the program's previous identifier, "local.cairnkeeper.Cairnkeeper".
    static QString oldBundleFile();
    // Once per user: copies every key of the previous identifier's settings that these settings
    // do not already yield (their fallback files included), then sets `settingsFromOldBundleID`.
    // The previous file is only read, and only when it exists. Never fails.
    void importFromOldBundleID(const QString& previousFile = oldBundleFile());

signals:
    void valueChanged(const QString& key);

private:
    // QSettings is reentrant, not thread-safe; settings are read from worker threads too.
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
