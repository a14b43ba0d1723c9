#include "ui/browser/QuickLook.h"

#include "catalog/Entry.h"
#include "catalog/Fnv1a.h"
#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "core/LivePath.h"
#include "platform/TypeRegistry.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/browser/DriveBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

QPointer<QWidget> g_panel;
QPointer<AppState> g_state;
std::optional<QuickLook::Item> g_item;
std::optional<QuickLook::Preview> g_preview;
std::function<void()> g_beeper;
std::function<void(const QuickLook::Preview&)> g_shower;
// The latest request; an answer of an older one is dropped.
uint64_t g_request = 0;
bool g_resolving = false;

// Guards the preparation and the writes of temporary files, which run on workers.
std::mutex g_folderMutex;
QString g_preparedFolder;
bool g_folderUsable = false;

void beep()
{
    if (g_beeper)
        g_beeper();
    else
        QApplication::beep();
}

void showPanel(const QuickLook::Item& item, QuickLook::Preview preview)
{
    g_item = item;
    g_preview = std::move(preview);
    if (g_shower)
        g_shower(*g_preview);
    if (!g_panel || g_panel->isVisible())
        return;
    // The panel comes to the front without the keyboard: the window that had it keeps it, so
    // the arrows go on moving the selection the panel follows.
    QWidget* active = QApplication::activeWindow();
    g_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    g_panel->show();
    g_panel->raise();
    if (active && active != g_panel)
        active->activateWindow();
}

// A volume root of the overview is shown as the folder it is, without touching it.
QuickLook::Preview urlPreview(const QuickLook::Item& item)
{
    QuickLook::Preview preview;
    preview.title = item.previewItemTitle.value_or(QString());
    preview.folder = true;
    return preview;
}

// Looks for the item's answer away from the GUI thread; `answered` runs on it with the answer
// only while this is still the latest request.
void resolveLater(const QuickLook::Item& item, std::function<void(std::optional<QuickLook::Preview>)> answered)
{
    const uint64_t request = ++g_request;
    if (!g_state) {
        answered(QuickLook::resolve(item, nullptr));
        return;
    }
    g_resolving = true;
    g_state->tasks().start(
        TaskKind::preview, 0, TaskPriority::userInitiated,
        [item, library = &g_state->thumbnailLibrary()](const TaskBoard::Context&) {
            return QuickLook::resolve(item, library);
        },
        [request, answered = std::move(answered)](std::optional<QuickLook::Preview> preview) {
            if (request != g_request)
                return;
            g_resolving = false;
            answered(std::move(preview));
        });
}

void dropPending()
{
    ++g_request;
    g_resolving = false;
}

bool isOurFolder(const QByteArray& path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

// Writes the stored bytes once per run, atomically; gives the file's path, or empty.
QString writeStoredFile(const QString& name, const QByteArray& bytes)
{
    if (!QuickLook::preparePreviewFolder())
        return {};
    std::lock_guard held(g_folderMutex);
    const QString path = g_preparedFolder + QLatin1Char('/') + name;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

// The entry's stored thumbnail, read under the store's lock (a thumbnail batch may hold it).
std::optional<QByteArray> storedBytes(const QuickLook::Archived& archived, ThumbnailLibrary* library)
{
    if (!library)
        return std::nullopt;
    try {
        const std::shared_ptr<ThumbnailStore> store = library->store(archived.volumeUUID, false);
        if (!store)
            return std::nullopt;
        const ThumbnailStore::Guard held = store->lock();
        return store->data(held, archived.path);
    } catch (...) {
        // A store that cannot be read has nothing to show.
        return std::nullopt;
    }
}

bool showsItself(const std::optional<std::string>& type)
{
    if (!type)
        return false;
    const TypeRegistry& types = TypeRegistry::shared();
    return types.conformsTo(*type, TypeRegistry::BaseType::image) || types.isRawImage(*type)
        || types.conformsTo(*type, TypeRegistry::BaseType::text);
}

// An entry's item: its path below the volume's root, and the same below the mount point while the
// drive is connected.
std::optional<QuickLook::Item> archivedItem(const Drive& drive, const std::string& path,
                                            const std::optional<std::string>& live, const Entry& entry)
{
    QuickLook::Archived archived{drive.volumeUUID, path, std::nullopt, entry.isDir, entry.uti};
    if (live) {
        std::string root = live->substr(0, live->size() - path.size());
        if (!path.empty() && root.size() > 1 && root.back() == '/')
            root.pop_back();
        archived.liveRoot = std::move(root);
    }
    if (archived.isFolder && !archived.liveRoot)
        return std::nullopt;
    return QuickLook::Item{std::nullopt, isolatedName(entry.name), std::move(archived)};
}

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

bool QuickLook::preparePreviewFolder()
{
    const QString folder = previewFolder();
    std::lock_guard held(g_folderMutex);
    // Once per run; a run that changes its runtime folder (tests do) prepares the new one.
    if (folder == g_preparedFolder)
        return g_folderUsable;
    g_preparedFolder = folder;
    const QByteArray path = QFile::encodeName(folder);
    struct stat info { };
    if (::lstat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            QDir(folder).removeRecursively();
        else
            ::unlink(path.constData());
    }
    ::mkdir(path.constData(), 0700);
    g_folderUsable = isOurFolder(path);
    return g_folderUsable;
}

QString QuickLook::previewFileName(const std::string& volumeUUID, const std::string& path)
{
    const uint64_t hash = fnv1a64(path, fnv1a64Step(fnv1a64(volumeUUID), '/'));
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.heic", static_cast<unsigned long long>(hash));
    return QString::fromLatin1(name);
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

bool QuickLook::Item::sameAs(const Item& other) const
{
    if (previewItemURL || other.previewItemURL)
        return previewItemURL == other.previewItemURL;
    if (!archived || !other.archived)
        return !archived && !other.archived;
    return archived->volumeUUID == other.archived->volumeUUID && archived->path == other.archived->path;
}

std::optional<QuickLook::Item> QuickLook::itemFor(DriveBrowser& browser, const Entry& entry)
{
    const std::optional<std::string> path = browser.relativePath(entry);
    return path ? archivedItem(browser.drive(), *path, browser.liveURL(entry), entry) : std::nullopt;
}

std::optional<QuickLook::Item> QuickLook::itemFor(AppState& state, const Drive& drive,
                                                  const std::vector<std::string>& components, const Entry& entry)
{
    const std::optional<std::string> path = LivePath::relative(components);
    if (!path)
        return std::nullopt;
    const std::optional<std::string> mountPoint = state.volumeURL(drive);
    return archivedItem(drive, *path, mountPoint ? LivePath::under(*mountPoint, components) : std::nullopt, entry);
}

std::optional<QuickLook::Preview> QuickLook::resolve(const Item& item, ThumbnailLibrary* library)
{
    if (!item.archived)
        return item.previewItemURL ? std::optional(urlPreview(item)) : std::nullopt;
    const Archived& archived = *item.archived;
    Preview preview;
    preview.title = item.previewItemTitle.value_or(QString());
    preview.type = archived.type;

    if (archived.liveRoot) {
        if (archived.isFolder) {
            if (FileBeneath::locateFolder(*archived.liveRoot, archived.path)) {
                preview.folder = true;
                return preview;
            }
        } else if (FileDescriptor file = FileBeneath::openRegularFile(*archived.liveRoot, archived.path)) {
            preview.liveFile = std::make_shared<FileDescriptor>(std::move(file));
            // The panel draws photos and text itself; anything else shows its stored thumbnail.
            if (!showsItself(archived.type))
                preview.stored = storedBytes(archived, library);
            return preview;
        }
    }

    if (archived.isFolder)
        return std::nullopt;
    preview.stored = storedBytes(archived, library);
    if (!preview.stored)
        return std::nullopt;
    preview.storedFile = writeStoredFile(previewFileName(archived.volumeUUID, archived.path), *preview.stored);
    return preview;
}

void QuickLook::setState(AppState* state)
{
    g_state = state;
}

void QuickLook::setBeeper(std::function<void()> beeper)
{
    g_beeper = std::move(beeper);
}

void QuickLook::setShower(std::function<void(const Preview&)> shower)
{
    g_shower = std::move(shower);
}

const std::optional<QuickLook::Item>& QuickLook::item()
{
    return g_item;
}

const std::optional<QuickLook::Preview>& QuickLook::preview()
{
    return g_preview;
}

bool QuickLook::isResolving()
{
    return g_resolving;
}

void QuickLook::toggle(const std::optional<Item>& item)
{
    if (isPanelVisible()) {
        dropPending();
        closePanel();
        return;
    }
    if (g_resolving) {
        dropPending();
        return;
    }
    if (!item) {
        beep();
        return;
    }
    if (!item->archived) {
        dropPending();
        showPanel(*item, urlPreview(*item));
        return;
    }
    resolveLater(*item, [item = *item](std::optional<Preview> preview) {
        if (preview)
            showPanel(item, std::move(*preview));
        else
            beep();
    });
}

void QuickLook::update(const std::optional<Item>& item)
{
    if (!isPanelVisible())
        return;
    if (!item) {
        dropPending();
        closePanel();
        return;
    }
    if (g_item && item->sameAs(*g_item)) {
        // A request still under way for another item would replace what is shown.
        dropPending();
        return;
    }
    if (!item->archived) {
        dropPending();
        showPanel(*item, urlPreview(*item));
        return;
    }
    resolveLater(*item, [item = *item](std::optional<Preview> preview) {
        if (!isPanelVisible())
            return;
        if (preview)
            showPanel(item, std::move(*preview));
        else
            closePanel();
    });
}
