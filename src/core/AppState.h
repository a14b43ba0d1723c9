#pragma once

#include "catalog/BrowseSpot.h"
#include "catalog/Drive.h"
#include "catalog/DriveGroup.h"
#include "catalog/Duplicates.h"
#include "catalog/FileTypeTotal.h"
#include "catalog/RevealRequest.h"
#include "catalog/ScanProgress.h"
#include "catalog/SharedItem.h"
#include "catalog/SidebarItem.h"
#include "core/ChangeAnimation.h"
#include "core/SectionDrag.h"
#include "core/TaskKey.h"
#include "core/UserPrompts.h"
#include "thumbnails/ThumbnailJobProgress.h"
#include "volumes/MountedVolume.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <vector>

class Clock;
class Database;
class DriveScanner;
class Scheduler;
class Settings;
class TaskBoard;
class UserPrompts;
class VolumeAccess;
class VolumeEvents;

// The coordinator: owns what the views show and the operations they call. Confined to the main
// thread; background work runs on its task board and reports back by hopping to it. Every
// observable property has a getter and a change signal emitted after the value is stored; the
// whole-object changed() follows once per turn of the event loop, however many values changed.
class AppState final : public QObject {
    Q_OBJECT
public:
    // The services the coordinator works with; the application passes the real ones, tests fakes.
    struct Services {
        Database& db;
        VolumeEvents& watcher;
        VolumeAccess& access;
        UserPrompts& prompts;
        Scheduler& scheduler;
        const Clock& clock;
        Settings& settings;
        DriveScanner& scanner;
    };

    // Lets tests see the operations above being asked for until their own work fills them in.
    struct PendingOperations {
        std::function<void()> checkDriveAges;
        std::function<void(int64_t driveId)> startThumbnails;
        std::function<void(int64_t driveId)> stopThumbnails;
    };
    explicit AppState(Services services, PendingOperations pending = {}, QObject* parent = nullptr);
    ~AppState() override;

    // The catalog the coordinator works on; views read it through here, never another one.
    Database& db() const { return m_services.db; }
    // Background work: scans, the start-up clean-up and what later joins them.
    TaskBoard& tasks() { return *m_tasks; }

    // How the views should show the change whose signal is being emitted.
    ChangeAnimation animation() const { return m_animation; }
    // Announces changed() for a value the coordinator does not observe (a setting read at every
    // use); folded with the other changes of this turn.
    void notifyChanged();

    // --- observable state ---
    const std::vector<Drive>& drives() const { return m_drives; }
    const std::map<std::string, MountedVolume>& mounted() const { return m_mounted; }
    const std::map<int64_t, ScanProgress>& scans() const { return m_scans; }
    const std::set<std::string>& ignored() const { return m_ignored; }
    const std::vector<DriveGroup>& groups() const { return m_groups; }
    bool groupEditorShown() const { return m_groupEditorShown; }
    const QString& groupEditorName() const { return m_groupEditorName; }
    const std::set<int64_t>& selectedDrives() const { return m_selectedDrives; }
    const std::optional<DriveGroup>& groupToDelete() const { return m_groupToDelete; }
    const std::optional<SidebarItem>& selection() const { return m_selection; }
    const QString& searchText() const { return m_searchText; }
    bool searchAllDrives() const { return m_searchAllDrives; }
    const std::optional<RevealRequest>& reveal() const { return m_reveal; }
    const std::optional<Drive>& settingsDrive() const { return m_settingsDrive; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<DuplicateSummary>& duplicates() const { return m_duplicates; }
    bool duplicatesLoading() const { return m_duplicatesLoading; }
    const std::optional<std::vector<SharedItem>>& sharedCopies() const { return m_sharedCopies; }
    const std::map<int64_t, ThumbnailJobProgress>& thumbJobs() const { return m_thumbJobs; }
    const std::optional<QString>& thumbNotice() const { return m_thumbNotice; }
    int thumbsVersion() const { return m_thumbsVersion; }
    const std::map<TaskKey, TaskOutcome>& finishedTasks() const { return m_finishedTasks; }
    const std::optional<std::vector<FileTypeTotal>>& fileTypes() const { return m_fileTypes; }
    const std::optional<std::vector<int64_t>>& driveDrag() const { return m_driveDrag; }
    const std::optional<Drive>& noteDrive() const { return m_noteDrive; }
    const QString& noteDraft() const { return m_noteDraft; }
    const QString& mainGroupName() const { return m_mainGroupName; }
    int64_t mainGroupIndex() const { return m_mainGroupIndex; }
    const std::optional<SectionDrag>& sectionDrag() const { return m_sectionDrag; }
    const std::optional<SectionDropTarget>& sectionDropTarget() const { return m_sectionDropTarget; }

    // --- state the views write ---
    void setErrorMessage(std::optional<QString> message);
    void setIgnored(std::set<std::string> ignored);
    void setSelection(std::optional<SidebarItem> selection);
    void setSelectedDrives(std::set<int64_t> drives);
    void setSearchText(QString text);
    void setSearchAllDrives(bool all);
    void setGroupEditorName(QString name);
    void setGroupEditorShown(bool shown);
    void setGroupToDelete(std::optional<DriveGroup> group);
    void setNoteDrive(std::optional<Drive> drive);
    void setNoteDraft(QString draft);
    void setThumbNotice(std::optional<QString> notice);
    void setReveal(std::optional<RevealRequest> request);
    void setSettingsDrive(std::optional<Drive> drive);
    void setSectionDrag(std::optional<SectionDrag> drag);
    void setSectionDropTarget(std::optional<SectionDropTarget> target);

    // Unobserved state the views keep here.
    std::map<int64_t, BrowseSpot>& browseSpots() { return m_browseSpots; }
    std::map<int64_t, std::vector<FileTypeTotal>>& driveFileTypes() { return m_driveFileTypes; }
    const std::vector<MountedVolume>& promptQueue() const { return m_promptQueue; }
    // A new-drive notice is open.
    bool isPrompting() const { return m_isPrompting; }
    const std::optional<int64_t>& groupEditorTarget() const { return m_groupEditorTarget; }
    const std::vector<int64_t>& groupEditorAssign() const { return m_groupEditorAssign; }

    // --- reloads and lookups ---
    void reloadDrives();
    void reloadGroups();
    void startGroupEditor(std::vector<int64_t> driveIds);

    std::optional<Drive> drive(int64_t id) const;
    std::optional<MountedVolume> mountedVolume(const Drive& drive) const;
    bool isConnected(const Drive& drive) const;
    bool isScanning(const Drive& drive) const;
    bool hasActiveTask(const Drive& drive) const;
    std::optional<int64_t> searchScopeDriveId() const;
    std::vector<MountedVolume> unarchivedVolumes() const;
    std::vector<MountedVolume> visibleUnarchivedVolumes() const;
    std::vector<Drive> drivesInSection(std::optional<int64_t> groupId) const;

    // --- mounts ---
    void handleMount(const MountedVolume& volume, bool initial);
    void handleUnmount(const std::string& mountPoint);

    // --- new drives ---
    // Shows the notice for the first queued volume that is still connected and not yet a drive.
    void processPromptQueue();
    void handlePromptChoice(UserPrompts::ConnectChoice choice, const MountedVolume& volume);
    void ignoreVolume(const MountedVolume& volume);
    // Adds the volume after the configured questions, then scans it.
    void addVolume(const MountedVolume& volume);
    void addDrive(const MountedVolume& volume, bool scan, const std::optional<DriveDetails>& details);
    // The Add Drive panel: the volume holding the chosen folder.
    void addDriveFromPanel();

    // --- scans and task outcomes ---
    // One scan per drive; `requestAccess` lets a person's request open the access panel.
    void startScan(int64_t driveId, bool requestAccess);
    void cancelScan(int64_t driveId);
    bool hasScanTask(int64_t driveId) const;
    // A scan was asked for and waits for its volume's fresh description before it starts.
    bool isStartingScan(int64_t driveId) const { return m_scanStarts.contains(driveId); }
    void recordOutcome(int64_t driveId, TaskKey::Step step, TaskOutcome outcome);
    void dismissOutcome(int64_t driveId, TaskKey::Step step);

    // The application is quitting: no scan, thumbnail job or notice starts any more, so the
    // running work can be waited for.
    void beginShutdown() { m_shuttingDown = true; }
    bool shuttingDown() const { return m_shuttingDown; }

    // --- operations whose bodies belong to the age and thumbnail work ---
    void checkDriveAges();
    void startThumbnails(int64_t driveId);
    void stopThumbnails(int64_t driveId);

    // Reads the stored position of the main section: an optional sign and digits within range;
    // anything else puts the section last.
    static int64_t parseMainGroupIndex(const std::optional<std::string>& stored);

signals:
    void changed();
    void drivesChanged();
    void mountedChanged();
    void scansChanged();
    void ignoredChanged();
    void groupsChanged();
    void groupEditorShownChanged();
    void groupEditorNameChanged();
    void selectedDrivesChanged();
    void groupToDeleteChanged();
    void selectionChanged();
    void searchTextChanged();
    void searchAllDrivesChanged();
    void revealChanged();
    void settingsDriveChanged();
    void errorMessageChanged();
    void duplicatesChanged();
    void duplicatesLoadingChanged();
    void sharedCopiesChanged();
    void thumbJobsChanged();
    void thumbNoticeChanged();
    void thumbsVersionChanged();
    void finishedTasksChanged();
    void fileTypesChanged();
    void driveDragChanged();
    void noteDriveChanged();
    void noteDraftChanged();
    void mainGroupNameChanged();
    void mainGroupIndexChanged();
    void sectionDragChanged();
    void sectionDropTargetChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (AppState::*signal)())
    {
        field = std::move(value);
        emit(this->*signal)();
        notifyChanged();
    }
    // Runs `change` with `animation` announced to the views that handle its signals.
    template <typename F>
    void animated(ChangeAnimation animation, F&& change)
    {
        const ChangeAnimation before = m_animation;
        m_animation = animation;
        change();
        m_animation = before;
    }
    void startUp();
    // The Add Drive panel's choice, once the volume holding it was described.
    void addChosenVolume(const std::string& chosen, const std::string& startFolder,
                         std::optional<MountedVolume> volume);
    // The fresh description of the volume arrived: the scan starts, unless the drive or its
    // volume changed meanwhile.
    void continueScan(int64_t driveId, uint64_t ticket, const std::string& volumeUUID,
                      std::optional<MountedVolume> fresh);
    struct ScanEnd {
        std::optional<ScanProgress> result;
        std::optional<QString> error;
    };
    void scanFinished(int64_t driveId, ScanEnd end);
    // The part of a scan's end that may wait for a fresh description of a Time Machine volume.
    void finishScanEnd(int64_t driveId, const QString& name, const ScanEnd& end, std::optional<MountedVolume> fresh);
    void expireOutcome(TaskKey key, uint64_t outcomeId);
    void emptyAnalysisCaches();

    Services m_services;

    std::vector<Drive> m_drives;
    std::map<std::string, MountedVolume> m_mounted;
    std::map<int64_t, ScanProgress> m_scans;
    std::set<std::string> m_ignored;
    std::vector<DriveGroup> m_groups;
    bool m_groupEditorShown = false;
    QString m_groupEditorName;
    std::optional<int64_t> m_groupEditorTarget;
    std::vector<int64_t> m_groupEditorAssign;
    std::set<int64_t> m_selectedDrives;
    std::optional<DriveGroup> m_groupToDelete;
    std::optional<SidebarItem> m_selection = SidebarItem::overview();
    QString m_searchText;
    bool m_searchAllDrives = false;
    std::optional<RevealRequest> m_reveal;
    std::optional<Drive> m_settingsDrive;
    std::optional<QString> m_errorMessage;
    std::optional<DuplicateSummary> m_duplicates;
    bool m_duplicatesLoading = false;
    std::optional<std::vector<SharedItem>> m_sharedCopies;
    // Scans waiting for their volume's fresh description, each with its own number, so a
    // description that arrives after the start was given up changes nothing.
    std::map<int64_t, uint64_t> m_scanStarts;
    uint64_t m_lastScanStart = 0;
    // Scans cancelled because their drive was unplugged; their end tells the user so.
    std::set<int64_t> m_disconnectedScans;
    std::vector<MountedVolume> m_promptQueue;
    bool m_isPrompting = false;
    bool m_shuttingDown = false;
    bool m_changePending = false;
    ChangeAnimation m_animation = ChangeAnimation::none;
    std::map<int64_t, ThumbnailJobProgress> m_thumbJobs;
    std::map<int64_t, Date> m_thumbStarted;
    std::optional<QString> m_thumbNotice;
    int m_thumbsVersion = 0;
    std::map<TaskKey, TaskOutcome> m_finishedTasks;
    // Which recording each shown outcome is, so a delayed expiry removes only its own.
    std::map<TaskKey, uint64_t> m_outcomeIds;
    uint64_t m_lastOutcomeId = 0;
    std::map<int64_t, BrowseSpot> m_browseSpots;
    bool m_showingAgeAlert = false;
    std::optional<std::vector<FileTypeTotal>> m_fileTypes;
    std::map<int64_t, std::vector<FileTypeTotal>> m_driveFileTypes;
    std::optional<std::vector<int64_t>> m_driveDrag;
    int m_driveDragToken = 0;
    bool m_driveDragMoved = false;
    std::optional<Drive> m_noteDrive;
    QString m_noteDraft;
    QString m_mainGroupName;
    int64_t m_mainGroupIndex = 0;
    std::optional<SectionDrag> m_sectionDrag;
    std::optional<SectionDropTarget> m_sectionDropTarget;
    int m_sectionDragToken = 0;

    PendingOperations m_pending;
    // Declared last: it goes first, stopping and joining every worker before the state they
    // report to. (Held through a pointer: the thread headers are more than moc can parse.)
    std::unique_ptr<TaskBoard> m_tasks;
};
