/*
 * Serves typed reads and writes of one INI store to several threads. The typed readers fetch
 * through value(), which holds the mutex only for the QSettings access and returns a copy, so
 * parsing and range checks run unlocked. setValue and remove change the store under the same mutex
 * and announce the key afterwards. The mutex is not recursive: code that holds it must not call
 * another method that locks it.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

QSettings* openUserSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Cairnkeeper"),
                         QStringLiteral("Cairnkeeper"));
}

bool isWholeNumberType(const QVariant& v)
{
    // A value set by this process can still carry its C++ type, while one parsed from the file is
    // text, so the number readers accept both.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

Settings& Settings::shared()
{
    // The empty path leaves m_settings null, so reset must fill it before the object is handed
    // out. Initialisation of a static local runs once, even with several threads arriving
    // together.
    static Settings* instance = [] {
        auto* s = new Settings(QString());
        s->m_settings.reset(openUserSettings());
        return s;
    }();
    return *instance;
}

Settings::Settings(const QString& path, QObject* parent)
    : QObject(parent)
{
    if (!path.isEmpty())
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::fileName() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

bool Settings::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key);
}

QVariant Settings::value(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->value(key);
}

QStringList Settings::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->allKeys();
}

bool Settings::boolean(const QString& key, bool defaultValue) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The match is exact: "True", "1" or a stored integer gives the default.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return defaultValue;
}

QString Settings::text(const QString& key, const QString& defaultValue) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return defaultValue;
}

qint64 Settings::integer(const QString& key, qint64 defaultValue) const
{
    const QVariant v = value(key);
    if (isWholeNumberType(v)) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? n : defaultValue;
    }
    // "12" gives 12; "12 MB", "1.5" or a number beyond 64 bits does not parse and gives the
    // default.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? n : defaultValue;
    }
    return defaultValue;
}

double Settings::real(const QString& key, double defaultValue) const
{
    const QVariant v = value(key);
    double d = defaultValue;
    if (isWholeNumberType(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        d = v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        d = v.toString().toDouble(&ok);
        if (!ok)
            return defaultValue;
    }
    return std::isfinite(d) ? d : defaultValue;
}

double Settings::real(const QString& key, double defaultValue, double low, double high) const
{
    // The default is clamped too: 2 in a range of 0 to 1 comes back as 1. `low` must not exceed
    // `high`, or std::clamp is undefined.
    return std::clamp(real(key, defaultValue), low, high);
}

QString Settings::folder(const QString& key) const
{
    return refusesFolder(key) ? QString() : text(key);
}

bool Settings::refusesFolder(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return false;
    // QSettings splits an unquoted value at its commas, so a hand-written path containing one
    // arrives as a list and is refused here.
    if (v.typeId() != QMetaType::QString)
        return true;
    // Empty stands for the default itself.
    const QString path = v.toString();
    return !path.isEmpty() && (path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path));
}

QStringList Settings::textList(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    // The INI format stores a list of one as a plain text.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return {};
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->setValue(key, value);
    }
    // Emitted after the lock is released, since a directly connected slot that reads a setting
    // would otherwise deadlock. Storing an equal value emits as well.
    emit valueChanged(key);
}

void Settings::remove(const QString& key)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->remove(key);
    }
    emit valueChanged(key);
}

void Settings::sync()
{
    std::lock_guard lock(m_mutex);
    // Writes pending changes and takes in those made to the file by others; no valueChanged is
    // emitted for the latter.
    m_settings->sync();
}

bool Settings::askOnConnect() const
{
    return boolean(QStringLiteral("askOnConnect"), true);
}
