/*
 * Puts together a drive's status from translated patterns, and separately glues figures to the
 * words after them in a finished line.
 */
#include "ui/kit/DriveStatusLine.h"

#include "catalog/CountForm.h"
#include "catalog/Drive.h"
#include "ui/kit/RelativeDate.h"

#include <QCoreApplication>

QString driveStatusLine(const Drive& drive, bool connected, Date now)
{
    const QString state = connected ? QCoreApplication::translate("DriveStatusLine", "Connected")
                                    : QCoreApplication::translate("DriveStatusLine", "Offline");
    if (!drive.lastScanAt)
        return QCoreApplication::translate("DriveStatusLine", "%1 · not scanned yet").arg(state);
    // The count goes to translate as well, so a translation can pick its own plural form. The
    // three-argument arg fills the places in one pass, so a "%" inside an inserted text is never
    // taken for a place.
    return QCoreApplication::translate("DriveStatusLine",
                                       countForm(drive.fileCount, "%1 · Last scan %2 · %3 file",
                                                 "%1 · Last scan %2 · %3 files"),
                                       nullptr, translationCount(drive.fileCount))
        .arg(state, RelativeDate::text(*drive.lastScanAt, now), countNumber(drive.fileCount));
}

QString keepCountsWithWords(QString line)
{
    // "—" stands for a figure that is unknown.
    for (qsizetype i = 1; i < line.size(); ++i) {
        // In "Last scan 3 hours" the space after "3" changes, while the one after "Last" stays.
        if (line.at(i) == QLatin1Char(' ') && (line.at(i - 1).isDigit() || line.at(i - 1) == QChar(0x2014)))
            line[i] = QChar(0x00A0);
    }
    return line;
}
