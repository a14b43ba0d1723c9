#include "ui/browser/QuickLook.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString QuickLook::previewFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/Cairnkeeper-Preview");
}

void QuickLook::removePreviewFolder()
{
    const QString folder = previewFolder();
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    // removeRecursively deletes links inside as links; it never follows them.
    QDir(folder).removeRecursively();
}
