/*
 * Turns the stored setting into a choice and the choice into the window icon, with the standard
 * resource as the fallback.
 */
#include "ui/kit/AppIconChoice.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QFile>

AppIconChoice AppIconChoice::fromDefaults()
{
    return fromDefaults(Settings::shared());
}

AppIconChoice AppIconChoice::fromDefaults(const Settings& settings)
{
    return settings.text(QStringLiteral("appIcon")) == QLatin1String("neon") ? neon : blue;
}

QIcon AppIconChoice::icon(AppIconChoice choice)
{
    if (choice == neon && QFile::exists(QString::fromLatin1(neonResource))) {
        const QIcon icon(QString::fromLatin1(neonResource));
        // A file can exist and still fail to render; the null pixmap then leads to the standard
        // icon.
        if (!icon.pixmap(64).isNull())
            return icon;
    }
    return QIcon(QString::fromLatin1(standardResource));
}

void AppIconChoice::apply(AppIconChoice choice)
{
    QApplication::setWindowIcon(icon(choice));
}
