#include "ui/browser/QuickLook.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QPointer<QWidget> g_panel;
std::optional<QuickLook::Item> g_item;

} // namespace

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

QWidget* QuickLook::panel()
{
    return g_panel;
}

void QuickLook::setPanel(QWidget* panel)
{
    g_panel = panel;
}

bool QuickLook::isPanelVisible()
{
    return g_panel && g_panel->isVisible();
}

void QuickLook::closePanel()
{
    if (isPanelVisible())
        g_panel->hide();
}

const std::optional<QuickLook::Item>& QuickLook::item()
{
    return g_item;
}

void QuickLook::toggle(const std::optional<Item>& item)
{
    if (isPanelVisible()) {
        closePanel();
        return;
    }
    if (!item) {
        QApplication::beep();
        return;
    }
    g_item = item;
}

void QuickLook::update(const std::optional<Item>& item)
{
    if (!isPanelVisible())
        return;
    if (!item) {
        closePanel();
        return;
    }
    const std::optional<QUrl> shown = g_item ? g_item->previewItemURL : std::nullopt;
    if (item->previewItemURL == shown)
        return;
    g_item = item;
}
