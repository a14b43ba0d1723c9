#include "thumbnails/ThumbnailSettings.h"

#include "platform/Settings.h"

#include <cmath>
#include <limits>

ThumbnailSettings::ThumbnailSettings(Settings& settings) : m_settings(settings)
{
}

bool ThumbnailSettings::flag(const char* key) const
{
    return m_settings.boolean(QString::fromLatin1(key), true);
}

bool ThumbnailSettings::enabled() const
{
    return flag("thumbsEnabled");
}

std::set<MediaKind> ThumbnailSettings::kinds() const
{
    std::set<MediaKind> kinds;
    if (flag("thumbsPhotos"))
        kinds.insert(MediaKind::photo);
    if (flag("thumbsRaw"))
        kinds.insert(MediaKind::raw);
    if (flag("thumbsVideos"))
        kinds.insert(MediaKind::video);
    return kinds;
}

ThumbSize ThumbnailSettings::size() const
{
    const QString text = m_settings.text(QStringLiteral("thumbsSize"), QStringLiteral("m"));
    if (text == QLatin1String("s"))
        return ThumbSize::s;
    if (text == QLatin1String("l"))
        return ThumbSize::l;
    return ThumbSize::m;
}

double ThumbnailSettings::limitGB() const
{
    // No upper bound: any stored limit stays in force. A negative one is no limit a person set
    // (none is below nothing): it reads as the default, not as a limit of nothing.
    const double stored = m_settings.real(QStringLiteral("thumbsLimitGB"), defaultLimitGB);
    return stored < 0 ? defaultLimitGB : stored;
}

int64_t ThumbnailSettings::limitBytes(double gigabytes)
{
    if (std::isnan(gigabytes))
        gigabytes = defaultLimitGB;
    if (!(gigabytes > 0))
        return 0;
    const double bytes = gigabytes * 1e9;
    // 2^63 is exact as a double; anything from there on would overflow the conversion.
    if (bytes >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(bytes);
}

void ThumbnailSettings::setOffDrives(const std::set<std::string>& volumeUUIDs)
{
    // A std::set is already in ascending byte order.
    QStringList list;
    for (const std::string& uuid : volumeUUIDs)
        list.append(QString::fromLatin1(QByteArray::fromStdString(uuid).toPercentEncoding()));
    // QSettings writes an empty list to an INI file as "@Invalid()": no drive off leaves no key.
    if (list.isEmpty())
        m_settings.remove(QStringLiteral("thumbsOffDrives"));
    else
        m_settings.setValue(QStringLiteral("thumbsOffDrives"), list);
}

std::set<std::string> ThumbnailSettings::offDrives(const Settings& settings)
{
    std::set<std::string> uuids;
    for (const QString& text : settings.textList(QStringLiteral("thumbsOffDrives")))
        uuids.insert(QByteArray::fromPercentEncoding(text.toUtf8()).toStdString());
    return uuids;
}
