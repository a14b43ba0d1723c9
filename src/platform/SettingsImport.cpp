#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString importFlag = QStringLiteral("settingsFromOldBundleID");

} // namespace

QString Settings::oldBundleFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("local.cairnkeeper"),
                     QStringLiteral("Cairnkeeper"))
        .fileName();
}

void Settings::importFromOldBundleID(const QString& previousFile)
{
    if (boolean(importFlag, false))
        return;

    const QFileInfo previous(previousFile);
    // Settings that already live in the previous file need no copy.
    const bool samePlace = previous.exists() && previous.canonicalFilePath() == QFileInfo(fileName()).canonicalFilePath();
    if (previous.isFile() && !samePlace) {
        const QSettings old(previousFile, QSettings::IniFormat);
        for (const QString& key : old.allKeys()) {
            // Whatever these settings already yield wins, the fallback files included.
            if (!contains(key))
                setValue(key, old.value(key));
        }
    }
    setValue(importFlag, true);
    sync();
}
