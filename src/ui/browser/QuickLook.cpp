/*
 * Finds what can be shown of a selected entry and drives the preview panel with it. An entry
 * becomes an Item, look() has it resolved to an open live file or a stored thumbnail, and
 * answered() acts on the result by the purpose of the request. Requests are numbered by m_request:
 * raising it makes every answer still under way stale. Stored thumbnails are also written out to a
 * private folder, whose state sits behind a mutex because workers use it.
 */
#include "ui/browser/QuickLook.h"

#include "catalog/Entry.h"
#include "catalog/Fnv1a.h"
#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "core/LivePath.h"
#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/kit/ArrowKeys.h"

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

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Guards the preparation and the writes of temporary files, which run on workers.
std::mutex g_folderMutex;
// The folder last prepared. While the path stays the same the answer in g_folderUsable stands, a
// negative one included.
QString g_preparedFolder;
bool g_folderUsable = false;

// A volume root of the overview is shown as the folder it is, without touching it.
QuickLook::Preview urlPreview(const QuickLook::Item& item)
{
    QuickLook::Preview preview;
    preview.title = item.previewItemTitle.value_or(QString());
    preview.folder = true;
    return preview;
}

// lstat does not follow a link at the path, so a link fails the directory test. No permission for
// group or others may be set: 0700 & 077 is 0, while 0750 & 077 leaves 050.
bool isOurFolder(const QByteArray& path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

// Writes the stored bytes once per run, atomically; gives the file's path, or empty.
QString writeStoredFile(const QString& name, const QByteArray& bytes)
{
    // Has to come before the lock below: the preparation takes the same mutex, which is not
    // recursive.
    if (!QuickLook::preparePreviewFolder())
        return {};
    std::lock_guard held(g_folderMutex);
    const QString path = g_preparedFolder + QLatin1Char('/') + name;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return path;
    // The bytes go to a temporary file that commit() renames into place. On an early return the
    // destructor discards it, so no half-written file gets the final name.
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

// These are the types PreviewContent::decode reads from the live file, and the two must change
// together: for a type accepted here no stored thumbnail is fetched beside the live file, so one
// not decoded there would end as an icon.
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
        // Relies on the live path ending in `path`: "/media/usb/a/b.jpg" less "a/b.jpg" leaves
        // "/media/usb/", and the slash then goes. A root of "/" alone keeps its slash.
        std::string root = live->substr(0, live->size() - path.size());
        if (!path.empty() && root.size() > 1 && root.back() == '/')
            root.pop_back();
        archived.liveRoot = std::move(root);
    }
    // A folder has no stored thumbnail to fall back on, so without a live root there is nothing to
    // preview.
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
    // A link under this name is no directory to lstat and is left alone, as is a folder of another
    // user.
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
    // Noted before the outcome is known, so a folder that could not be prepared is not tried again
    // on each call.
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
    // The removal and mkdir are not checked one by one; this look at what now stands at the path
    // decides for them all.
    g_folderUsable = isOurFolder(path);
    return g_folderUsable;
}

QString QuickLook::previewFileName(const std::string& volumeUUID, const std::string& path)
{
    // The hash runs on from the UUID over a slash to the path, so the same path on two drives gets
    // different names. Only hex digits reach the file name, whatever the path contains: a hash of
    // 255 gives 00000000000000ff.heic.
    const uint64_t hash = fnv1a64(path, fnv1a64Step(fnv1a64(volumeUUID), '/'));
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.heic", static_cast<unsigned long long>(hash));
    return QString::fromLatin1(name);
}

// Title and live root do not count: an entry stays the same item when its drive is connected or
// leaves. Two items with neither URL nor archived part are equal.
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

    // The live copy comes first. A file that cannot be opened there falls through to its stored
    // thumbnail; a folder that cannot be found gives nothing.
    if (archived.liveRoot) {
        if (archived.isFolder) {
            if (FileBeneath::locateFolder(*archived.liveRoot, archived.path)) {
                preview.folder = true;
                return preview;
            }
        } else if (FileDescriptor file = FileBeneath::openRegularFile(*archived.liveRoot, archived.path)) {
            // The descriptor travels with the preview, so the panel reads the file opened here
            // even if the path comes to name another.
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
    // An empty path after a failed write does not spoil the preview: the panel draws from the
    // bytes in `stored`.
    preview.storedFile = writeStoredFile(previewFileName(archived.volumeUUID, archived.path), *preview.stored);
    return preview;
}

QuickLook::QuickLook(AppState* state, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_panel(new PreviewPanel(window, state ? &state->tasks() : nullptr))
{
    connect(m_panel, &PreviewPanel::closeRequested, this, &QuickLook::closePanel);
    connect(m_panel, &PreviewPanel::wantsLargerPicture, this, [this] {
        // The panel let go of the file after decoding it, so a larger picture means opening it
        // again. That must not happen on a drive being ejected.
        if (m_item && isPanelVisible() && !onEjectingDrive(*m_item))
            look(*m_item, Purpose::enlarge);
    });
    if (state)
        connect(state, &AppState::ejectingChanged, this, &QuickLook::letGoOfEjectingDrives);
    ArrowKeys::setPreviewPanel(this);
}

QuickLook::~QuickLook()
{
    // Another instance may have registered itself since; its registration must stay.
    if (ArrowKeys::previewPanel() == this)
        ArrowKeys::setPreviewPanel(nullptr);
    // The panel belongs to the window, which may have deleted it first; the pointer is then null
    // and the delete does nothing.
    delete m_panel.data();
}

PreviewPanel* QuickLook::panel() const
{
    return m_panel;
}

bool QuickLook::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

QWidget* QuickLook::shownPanel() const
{
    return isPanelVisible() ? m_panel.data() : nullptr;
}

void QuickLook::closePanel()
{
    dropPending();
    if (m_panel) {
        m_panel->hide();
        // Drops only the preview waiting its turn; a decode already running goes on to its end.
        m_panel->letGo();
    }
}

void QuickLook::setBeeper(std::function<void()> beeper)
{
    m_beeper = std::move(beeper);
}

void QuickLook::beep()
{
    if (m_beeper)
        m_beeper();
    else
        QApplication::beep();
}

void QuickLook::dropPending()
{
    // The worker is not stopped, only its answer ignored: with request 7 under way the counter
    // goes to 8, and the callback holding 7 returns without showing anything.
    ++m_request;
    m_resolving = false;
}

void QuickLook::show(const Item& item, Preview preview)
{
    m_item = item;
    if (!m_panel)
        return;
    // The panel decodes for the size it has on screen, so it is laid out and placed first.
    const bool opening = !m_panel->isVisible();
    if (opening)
        m_panel->prepareToShow();
    m_panel->showPreview(std::move(preview));
    if (!opening)
        return;
    // The panel comes to the front without the keyboard: the window that had it keeps it, so
    // the arrows go on moving the selection the panel follows.
    QWidget* active = QApplication::activeWindow();
    m_panel->show();
    m_panel->raise();
    if (active && active != m_panel)
        active->activateWindow();
}

void QuickLook::look(const Item& item, Purpose purpose)
{
    const uint64_t request = ++m_request;
    // Set when asking, whereas m_item is set when showing, so an ejection also finds a request
    // that has put nothing on screen yet.
    m_asked = item;
    if (!item.archived) {
        m_resolving = false;
        answered(item, purpose, urlPreview(item));
        return;
    }
    if (!m_state) {
        answered(item, purpose, resolve(item, nullptr));
        return;
    }
    m_resolving = true;
    // The body works on its own copy of the item and on the library, not on this object, which may
    // be gone by the time the answer arrives; the callback checks for that first.
    const QPointer<QuickLook> self(this);
    m_state->tasks().start(
        TaskKind::preview, 0, TaskPriority::userInitiated,
        [item, library = &m_state->thumbnailLibrary()](const TaskBoard::Context&) { return resolve(item, library); },
        [self, request, item, purpose](std::optional<Preview> preview) {
            // An answer nobody waits for any more lets go of its file here.
            if (!self || request != self->m_request)
                return;
            self->m_resolving = false;
            self->answered(item, purpose, std::move(preview));
        });
}

void QuickLook::answered(const Item& item, Purpose purpose, std::optional<Preview> preview)
{
    // Without a preview each purpose ends differently: opening beeps, following closes the panel,
    // since it would show an item no longer selected, and enlarging keeps the smaller picture.
    switch (purpose) {
    case Purpose::open:
        if (preview)
            show(item, std::move(*preview));
        else
            beep();
        return;
    case Purpose::follow:
        // Checked again because the panel may have been closed while the item was being resolved;
        // following must not reopen it.
        if (!isPanelVisible())
            return;
        if (preview)
            show(item, std::move(*preview));
        else
            closePanel();
        return;
    case Purpose::enlarge:
        // Goes straight to the panel: the item is the one already shown, so there is nothing to
        // place, raise or remember.
        if (isPanelVisible() && preview)
            m_panel->showPreview(std::move(*preview));
        return;
    }
}

void QuickLook::toggle(const std::optional<Item>& item)
{
    if (isPanelVisible()) {
        closePanel();
        return;
    }
    // A second press before the panel has appeared takes the first one back, rather than asking
    // again.
    if (m_resolving) {
        dropPending();
        return;
    }
    if (!item) {
        beep();
        return;
    }
    look(*item, Purpose::open);
}

void QuickLook::update(const std::optional<Item>& item)
{
    if (!isPanelVisible())
        return;
    if (!item) {
        closePanel();
        return;
    }
    // Compared with what is shown, not with what was asked last: stepping from A to B and back
    // before B is resolved has to end on A.
    if (m_item && item->sameAs(*m_item)) {
        // A request still under way for another item would replace what is shown.
        dropPending();
        return;
    }
    look(*item, Purpose::follow);
}

bool QuickLook::onEjectingDrive(const Item& item) const
{
    // A volume root has no archived part and is shown without opening anything on the drive, so it
    // never stands in an ejection's way.
    if (!m_state || !item.archived)
        return false;
    const std::vector<Drive>& drives = m_state->drives();
    return std::any_of(drives.begin(), drives.end(), [&](const Drive& drive) {
        return drive.volumeUUID == item.archived->volumeUUID && m_state->isEjecting(drive.id);
    });
}

void QuickLook::letGoOfEjectingDrives()
{
    if (!m_asked || !onEjectingDrive(*m_asked))
        return;
    // What is shown stays on screen, drawn; only reading from the drive stops.
    dropPending();
    // The waiting preview may hold a file open on the drive, and an open file can keep a volume
    // from being unmounted.
    if (m_panel)
        m_panel->letGo();
}
