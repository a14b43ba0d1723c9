#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/Clock.h"
#include "core/ErrorText.h"
#include "core/NaturalOrder.h"
#include "core/TaskBoard.h"
#include "core/Scheduler.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"
#include "platform/PacedMemoryRelease.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "core/ThumbnailImageCache.h"
#include "core/ThumbnailReads.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <limits>

AppState::AppState(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_thumbLibrary(std::make_unique<ThumbnailLibrary>(
          services.settings, services.catalogFolder.empty() ? Database::directory() : services.catalogFolder))
    , m_thumbCache(std::make_unique<ThumbnailImageCache>())
    , m_thumbReadGate(std::make_shared<ThumbnailReadGate>())
    , m_thumbReaders(std::make_unique<QThreadPool>())
    , m_listingMemoryRelease(std::make_unique<PacedMemoryRelease>())
    , m_tasks(std::make_unique<TaskBoard>(services.background))
{
    // A couple of readers: a gallery's visible cells come in quickly without crowding the jobs.
    m_thumbReaders->setMaxThreadCount(2);
    if (m_services.catalogFolder.empty())
        m_services.catalogFolder = Database::directory();
    startUp();
}

AppState::~AppState()
{
    m_services.db.setDamageListener(nullptr);
    // Readers of thumbnails use the library and the cache; they end first.
    m_thumbReaders.reset();
    // Workers report to this object: they end before it does.
    m_tasks.reset();
    m_services.prompts.setAskingEndedHandler(nullptr);
}

void AppState::notifyChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

bool AppState::hasScanTask(int64_t driveId) const
{
    return m_tasks->isRunning(TaskKind::scan, driveId);
}

int64_t AppState::parseMainGroupIndex(const std::optional<std::string>& stored)
{
    constexpr int64_t last = std::numeric_limits<int64_t>::max();
    if (!stored || stored->empty())
        return last;
    std::string_view text = *stored;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return last;
    // Parsed with its sign so the most negative value stays in range.
    std::string signedText(negative ? 1 : 0, '-');
    signedText.append(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size())
        return last;
    return value;
}

void AppState::warmUpTypes()
{
    // Reading the whole MIME database takes a few hundred milliseconds, too long for the main
    // thread. A search that comes meanwhile waits for the registry's making to end, so that
    // making does not yield to the desktop's other work. Its own key: 0 is the catalog check's,
    // -1 the start's names.
    constexpr int64_t typesKey = -2;
    m_tasks->start(
        TaskKind::cleanup, typesKey, TaskPriority::userInitiated,
        [](const TaskBoard::Context&) { TypeRegistry::shared(); }, [] {});
}

void AppState::startUp()
{
    Database& db = m_services.db;
    const std::optional<std::string> name = db.metaValue("mainGroupName");
    m_mainGroupName = name ? QString::fromStdString(*name) : QStringLiteral("MAIN");
    m_mainGroupIndex = parseMainGroupIndex(db.metaValue("mainGroupIndex"));

    m_services.access.restoreThumbsLocation();

    // Damage is told of on the main thread, whichever statement met it.
    QPointer<AppState> told(this);
    db.setDamageListener([told](const DBError& error) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [told, description = error.errorDescription()] {
                if (told)
                    told->reportCatalogDamage(description);
            },
            Qt::QueuedConnection);
    });
    // A damaged catalog must be found before anything is written into it; the check reads the
    // whole file, so it runs in the background with the writes held and the reads going on.
    // Stale rows are invisible to every reader, and a new drive never reuses an id whose rows
    // remain, so their deletion need not hold up the window either.
    db.holdWritesForCheck();
    m_checkingCatalog = true;
    m_tasks->start(
        TaskKind::cleanup, 0, TaskPriority::utility,
        [this, &db](const TaskBoard::Context& task) {
            db.checkCatalog(task.stop());
            task.report([this] { catalogChecked(); });
            db.removeStaleSnapshots(task.stop());
        },
        [] {});
    // Search reads the catalog itself until the names are held in memory, seconds per million
    // entries, so they are read from the start, beside the check (reads go on while it runs).
    // Its own key: 0 is the check's, drive ids are a scan's.
    constexpr int64_t startNames = -1;
    m_tasks->start(
        TaskKind::cleanup, startNames, TaskPriority::utility,
        [&db](const TaskBoard::Context& task) { db.refreshNameIndexes(task.stop()); }, [] {});

    try {
        const std::vector<std::string> ignored = db.ignoredVolumes();
        m_ignored = std::set<std::string>(ignored.begin(), ignored.end());
    } catch (const DBError&) {
        m_ignored.clear();
    }

    // The names held for search are read at the start drive by drive, the connected ones first.
    const auto tellConnected = [this] {
        std::set<int64_t> connected;
        for (const Drive& drive : m_drives) {
            if (isConnected(drive))
                connected.insert(drive.id);
        }
        m_services.db.setConnectedDrives(std::move(connected));
    };
    connect(this, &AppState::mountedChanged, this, tellConnected);
    connect(this, &AppState::drivesChanged, this, tellConnected);

    reloadDrives();
    reloadGroups();

    QPointer<AppState> self(this);
    // Volumes that came while a modal question was open were held back for it.
    m_services.prompts.setAskingEndedHandler([self] {
        if (self)
            QMetaObject::invokeMethod(self, &AppState::processPromptQueue, Qt::QueuedConnection);
    });
    m_services.watcher.setHandlers(
        [self](const MountedVolume& volume, bool initial) {
            if (self)
                self->handleMount(volume, initial);
        },
        [self](const std::string& mountPoint) {
            if (self)
                self->handleUnmount(mountPoint);
        });
    m_services.watcher.start();

    m_services.scheduler.after(3000, this, [this] { checkDriveAges(); });
    m_services.scheduler.every(3600 * 1000, this, [this] { checkDriveAges(); });
}

// --- setters of the views ---

void AppState::setErrorMessage(std::optional<QString> message) { assign(m_errorMessage, std::move(message), &AppState::errorMessageChanged); }
void AppState::setIgnored(std::set<std::string> ignored) { assign(m_ignored, std::move(ignored), &AppState::ignoredChanged); }
void AppState::setSelection(std::optional<SidebarItem> selection) { assign(m_selection, selection, &AppState::selectionChanged); }
void AppState::setSelectedDrives(std::set<int64_t> drives) { assign(m_selectedDrives, std::move(drives), &AppState::selectedDrivesChanged); }
void AppState::setSearchText(QString text) { assign(m_searchText, std::move(text), &AppState::searchTextChanged); }
void AppState::setSearchAllDrives(bool all) { assign(m_searchAllDrives, all, &AppState::searchAllDrivesChanged); }
void AppState::setGroupEditorName(QString name) { assign(m_groupEditorName, std::move(name), &AppState::groupEditorNameChanged); }
void AppState::setGroupEditorShown(bool shown) { assign(m_groupEditorShown, shown, &AppState::groupEditorShownChanged); }
void AppState::setGroupToDelete(std::optional<DriveGroup> group) { assign(m_groupToDelete, std::move(group), &AppState::groupToDeleteChanged); }
void AppState::setNoteDrive(std::optional<Drive> drive) { assign(m_noteDrive, std::move(drive), &AppState::noteDriveChanged); }
void AppState::setNoteDraft(QString draft) { assign(m_noteDraft, std::move(draft), &AppState::noteDraftChanged); }
void AppState::setThumbNotice(std::optional<QString> notice) { assign(m_thumbNotice, std::move(notice), &AppState::thumbNoticeChanged); }
void AppState::setReveal(std::optional<RevealRequest> request) { assign(m_reveal, request, &AppState::revealChanged); }
void AppState::setSettingsDrive(std::optional<Drive> drive) { assign(m_settingsDrive, std::move(drive), &AppState::settingsDriveChanged); }
void AppState::setSectionDrag(std::optional<SectionDrag> drag) { assign(m_sectionDrag, drag, &AppState::sectionDragChanged); }
void AppState::setSectionDropTarget(std::optional<SectionDropTarget> target) { assign(m_sectionDropTarget, target, &AppState::sectionDropTargetChanged); }

// --- reloads ---

void AppState::reloadDrives()
{
    try {
        applyDrives(m_services.db.numberedDrives());
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void AppState::applyDrives(NumberedDrives read)
{
    if (read.read <= m_drivesRead)
        return;
    m_drivesRead = read.read;
    std::vector<Drive> drives = std::move(read.drives);
    // A removed drive stays hidden until its row is gone.
    std::erase_if(drives, [&](const Drive& d) { return m_removing.contains(d.id); });
    // Tiles must not jump back under the pointer, and the drag's end stores what is shown.
    if (m_driveDrag && m_driveDragMoved)
        keepLiveOrder(drives);
    assign(m_drives, std::move(drives), &AppState::drivesChanged);
}

void AppState::reloadGroups()
{
    try {
        assign(m_groups, m_services.db.groups(), &AppState::groupsChanged);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

bool AppState::reportingFailure(const std::function<void()>& write)
{
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        reportFailure(e);
        return false;
    }
}

void AppState::reportFailure(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DBError*>(&error); db && db->isDamage())
        reportCatalogDamage(db->errorDescription());
    else
        setErrorMessage(describeError(error));
}

void AppState::reportCatalogDamage(const QString& description)
{
    if (m_catalogDamageTold)
        return;
    m_catalogDamageTold = true;
    setErrorMessage(description);
}

void AppState::refreshDriveRow(int64_t driveId, const MountedVolume& volume)
{
    if (m_services.db.isBeingChecked()) {
        m_refreshesAfterCheck[driveId] = volume;
        return;
    }
    try {
        m_services.db.refreshDrive(driveId, volume);
    } catch (const DBError&) {
    }
}

void AppState::catalogChecked()
{
    m_checkingCatalog = false;
    const std::map<int64_t, MountedVolume> waiting = std::exchange(m_refreshesAfterCheck, {});
    for (const auto& [driveId, volume] : waiting)
        refreshDriveRow(driveId, volume);
    if (!waiting.empty())
        reloadDrives();
}

void AppState::startGroupEditor(std::vector<int64_t> driveIds)
{
    m_groupEditorTarget.reset();
    m_groupEditorAssign = std::move(driveIds);
    setGroupEditorName(QString());
    setGroupEditorShown(true);
}

// --- lookups ---

std::optional<Drive> AppState::drive(int64_t id) const
{
    const auto it = std::find_if(m_drives.begin(), m_drives.end(), [&](const Drive& d) { return d.id == id; });
    return it == m_drives.end() ? std::nullopt : std::optional<Drive>(*it);
}

std::optional<MountedVolume> AppState::mountedVolume(const Drive& drive) const
{
    const auto it = m_mounted.find(drive.volumeUUID);
    return it == m_mounted.end() ? std::nullopt : std::optional<MountedVolume>(it->second);
}

bool AppState::isConnected(const Drive& drive) const
{
    return m_mounted.contains(drive.volumeUUID);
}

std::optional<Drive::Space> AppState::liveSpace(const Drive& drive) const
{
    const auto it = m_mounted.find(drive.volumeUUID);
    if (it == m_mounted.end())
        return std::nullopt;
    return Drive::Space{it->second.capacity, it->second.usedSpace()};
}

bool AppState::isScanning(const Drive& drive) const
{
    return m_scans.contains(drive.id);
}

bool AppState::hasActiveTask(const Drive& drive) const
{
    return m_scans.contains(drive.id) || m_thumbJobs.contains(drive.id);
}

std::optional<int64_t> AppState::searchScopeDriveId() const
{
    if (m_selection && m_selection->isDrive() && !m_searchAllDrives)
        return m_selection->driveId();
    return std::nullopt;
}

std::vector<MountedVolume> AppState::unarchivedVolumes() const
{
    std::set<std::string> archived;
    for (const Drive& d : m_drives)
        archived.insert(d.volumeUUID);
    std::vector<MountedVolume> list;
    for (const auto& [uuid, volume] : m_mounted) {
        if (!archived.contains(uuid))
            list.push_back(volume);
    }
    std::stable_sort(list.begin(), list.end(), [](const MountedVolume& a, const MountedVolume& b) {
        return naturalCompare(QString::fromUtf8(a.name), QString::fromUtf8(b.name)) < 0;
    });
    return list;
}

std::vector<MountedVolume> AppState::visibleUnarchivedVolumes() const
{
    std::vector<MountedVolume> list = unarchivedVolumes();
    std::erase_if(list, [&](const MountedVolume& v) { return v.isDiskImage || m_ignored.contains(v.uuid); });
    return list;
}

void AppState::announceDriveOrder()
{
    emit drivesChanged();
    notifyChanged();
}

std::vector<Drive> AppState::drivesInSection(std::optional<int64_t> groupId) const
{
    std::vector<Drive> list;
    for (const Drive& d : m_drives) {
        if (d.groupId == groupId)
            list.push_back(d);
    }
    if (m_services.settings.boolean(QStringLiteral("connectedFirst"), false))
        std::stable_partition(list.begin(), list.end(), [&](const Drive& d) { return isConnected(d); });
    return list;
}
