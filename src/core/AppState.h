#pragma once

#include "catalog/BrowseSpot.h"
#include "catalog/Drive.h"
#include "catalog/DriveGroup.h"
#include "catalog/NumberedDrives.h"
#include "catalog/Duplicates.h"
#include "catalog/FileTypeTotal.h"
#include "catalog/RevealRequest.h"
#include "catalog/ScanProgress.h"
#include "catalog/SearchResult.h"
#include "catalog/SharedItem.h"
#include "catalog/SidebarItem.h"
#include "core/ChangeAnimation.h"
#include "core/DriveSettingsEdit.h"
#include "core/SectionDrag.h"
#include "core/TaskKey.h"
#include "core/UserPrompts.h"
#include "platform/BackgroundPriority.h"
#include "thumbnails/ThumbnailJobProgress.h"
#include "volumes/MountedVolume.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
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
class LoginItem;
class PacedMemoryRelease;
class Scheduler;
class Settings;
class TaskBoard;
class QThreadPool;
class ThumbnailImageCache;
class ThumbnailJobBody;
class ThumbnailLibrary;
class UserPrompts;
class VolumeAccess;
class VolumeEjector;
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
        // Runs one thumbnail job's body on its worker.
        ThumbnailJobBody& thumbnailJobBody;
        VolumeEjector& ejector;
        LoginItem& loginItem;
        // Where the default thumbnails folder lies; empty: the catalog folder.
        std::string catalogFolder = {};
        // How the workers of utility tasks stand beside the window's thread.
        BackgroundPriority background = BackgroundPriority::yielding;
    };

    explicit AppState(Services services, QObject* parent = nullptr);
    ~AppState() override;

    // The catalog the coordinator works on; views read it through here, never another one.
    Database& db() const { return m_services.db; }
    // Background work: scans, the start-up clean-up and what later joins them.
    TaskBoard& tasks() { return *m_tasks; }
    // Gives back the memory of big listings the browsers let go of, however many, at most once
    // every few seconds.
    PacedMemoryRelease& listingMemoryRelease() { return *m_listingMemoryRelease; }
    // Makes the type registry in the background, so that the first search's rows find it made
    // rather than wait for it on their worker. The application calls it once at its start; a
    // coordinator made for a single view or test has no need to pay for it.
    void warmUpTypes();
    // The clock, the delayed calls and the settings the coordinator works with; views that
    // estimate, delay or read settings use the same ones.
    const Clock& clock() const { return m_services.clock; }
    Scheduler& scheduler() const { return m_services.scheduler; }
    Settings& settings() const { return m_services.settings; }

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
    int64_t thumbsVersion() const { return m_thumbsVersion; }
    const std::map<TaskKey, TaskOutcome>& finishedTasks() const { return m_finishedTasks; }
    const std::optional<std::vector<FileTypeTotal>>& fileTypes() const { return m_fileTypes; }
    const std::optional<std::vector<int64_t>>& driveDrag() const { return m_driveDrag; }
    // Generation counters of drags: a delayed end check acts only while its drag's is current.
    uint64_t driveDragToken() const { return m_driveDragToken; }
    uint64_t sectionDragToken() const { return m_sectionDragToken; }
    // The live order changed during the running drive drag and is stored when it ends.
    bool driveDragMoved() const { return m_driveDragMoved; }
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
    // The group the editor renames; none: the editor creates a group.
    void setGroupEditorTarget(std::optional<int64_t> groupId) { m_groupEditorTarget = groupId; }
    const std::vector<int64_t>& groupEditorAssign() const { return m_groupEditorAssign; }

    // --- reloads and lookups ---
    void reloadDrives();
    void reloadGroups();
    // The catalog is being checked at the start: its writes are held, the rows of drives mounted
    // meanwhile refreshed once it has answered.
    bool isCheckingCatalog() const { return m_checkingCatalog; }
    void startGroupEditor(std::vector<int64_t> driveIds);

    std::optional<Drive> drive(int64_t id) const;
    std::optional<MountedVolume> mountedVolume(const Drive& drive) const;
    bool isConnected(const Drive& drive) const;
    // The space the drive's volume reports while it is mounted.
    std::optional<Drive::Space> liveSpace(const Drive& drive) const;
    bool isScanning(const Drive& drive) const;
    bool hasActiveTask(const Drive& drive) const;
    std::optional<int64_t> searchScopeDriveId() const;
    std::vector<MountedVolume> unarchivedVolumes() const;
    std::vector<MountedVolume> visibleUnarchivedVolumes() const;
    std::vector<Drive> drivesInSection(std::optional<int64_t> groupId) const;
    // The setting that orders the sections (connected drives first) changed: every list of drives
    // is read again at once.
    void announceDriveOrder();

    // --- selection, groups and sections ---
    // A section: a group's id, or none for the main section (the drives without a group).
    using SectionId = std::optional<int64_t>;

    // The groups in their order, with the main section at its stored index (clamped).
    std::vector<SectionId> sections() const;
    // A group's name as stored; the main section's (or an unknown id's) in capitals.
    QString sectionName(SectionId section) const;
    // Whether dropping `section` before (or after) `target` changes the order of the sections.
    bool canMoveSection(SectionId section, SectionId target, bool after) const;
    void moveSection(SectionId section, SectionId target, bool after);
    void renameMainGroup(const QString& name);
    void renameGroup(const DriveGroup& group, const QString& name);
    // Creates the group named in the editor with its drives, or renames the editor's group.
    void saveGroupEditor();
    void deleteGroup(int64_t groupId);
    // Puts the drives into the section, in order. Throws the first DBError, leaving the drives
    // before it moved; neither reloads nor reports, the caller does.
    void assignDrives(const std::vector<int64_t>& driveIds, SectionId section);
    // A person's move of drives into a section (a drop on it, the Group menu): on success the
    // drives are read again; a failure is reported and the drives before it stay moved.
    void moveDrivesToGroup(const std::vector<int64_t>& driveIds, SectionId section);
    // What an action on `drive` applies to: the whole selection in list order when the drive
    // is part of it, else the drive alone.
    std::vector<int64_t> targetDriveIds(const Drive& drive) const;

    // --- drive edits and notes ---
    // Each writes one value to the drive's row (only its id is used) and reloads the drives.
    void setColor(const Drive& drive, const std::optional<std::string>& color);
    void setIconStyle(const Drive& drive, IconStyle style);
    void setManufacturer(const Drive& drive, std::optional<Manufacturer> manufacturer);
    // Opens the note editor: the draft is in place before noteDriveChanged().
    void beginNote(const Drive& drive);
    // Stores the trimmed draft with the drive's current label and kind, and closes the editor.
    void saveNote();
    // Writes what the drive settings sheet edited, off the main thread, then reads the drives
    // again (and checks their ages 500 ms later when the purchase date changed); a failure stops
    // the writes after it and goes to errorMessage, without a reload. Saves run one after another.
    void saveDriveSettings(DriveSettingsEdit edit);

    // --- drive and section dragging ---
    // A drag ends when QDrag::exec returns, after its drop (if any) has been delivered. The
    // drag source then calls driveDragReleased() or sectionDragReleased() through the
    // coordinator (the live reorder may have rebuilt the source meanwhile), which schedules the
    // end check of the drag that began last; a drag already ended by a drop, or a newer drag,
    // has another token and is left alone.
    // A previous drive drag still waiting for its end check is ended first, so its live order
    // is stored rather than dropped.
    void beginDriveDrag(std::vector<int64_t> driveIds);
    // The live reorder as the drag passes over a drive; nothing is written until the drag ends.
    void dragEnteredDrive(int64_t targetId);
    // Stores the live order, when it changed, and ends the drag.
    void endDriveDrag();
    // Moves the dragged drives to the end of the section, then ends the drag.
    void dropDrivesInSection(SectionId section);
    // The drag source's call once QDrag::exec has returned.
    void driveDragReleased();
    void driveDragWatchdogFired(uint64_t token);
    void beginSectionDrag(SectionId section);
    void sectionDragReleased();
    void endSectionDrag(uint64_t token);
    // The sidebar's move of rows in the one list of all drives: the rows at `offsets` keep their
    // order and go before the row that stood at `destination` (the end when it is the count).
    // Offsets outside the list are ignored.
    void moveDrives(const std::set<int>& offsets, int destination);
    // The sidebar's move of drives to a place within a section; stores that section's order.
    void moveDrivesToSection(const std::vector<int64_t>& driveIds, SectionId section, int64_t index);

    // Milliseconds after a drag's release at which its end check runs.
    static constexpr int driveDragEndDelayMs = 300;
    static constexpr int sectionDragEndDelayMs = 400;

    // --- mounts ---
    void handleMount(const MountedVolume& volume, bool initial);
    void handleUnmount(const std::string& mountPoint);

    // --- new drives ---
    // Shows the notice for the first queued volume that is still connected and not yet a drive.
    void processPromptQueue();
    void handlePromptChoice(UserPrompts::ConnectChoice choice, const MountedVolume& volume);
    void ignoreVolume(const MountedVolume& volume);
    // Forgets every ignored volume, so their notices come again. On a failure what the catalog
    // still holds stays ignored, and the failure is reported.
    void askAgainForIgnored();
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

    // --- statistics ---
    // Loads the file-type totals of all drives in the background into fileTypes(); does nothing
    // while a load begun since the caches were last emptied runs.
    void loadFileTypes();
    // Loads the duplicates, then the shared copies, in the background; does nothing while
    // duplicatesLoading() holds.
    void loadDuplicates();
    // Raised whenever the analysis caches are emptied: a load begun before carries an older one,
    // and its result is dropped.
    uint64_t analysisGeneration() const { return m_analysisGeneration; }
    // The storage bar's totals of one drive, read while analysisGeneration() was `generation`;
    // totals of an older generation are dropped.
    void setDriveFileTypes(int64_t driveId, std::vector<FileTypeTotal> totals, uint64_t generation);

    // --- age reminders ---
    // Reminds, one modal alert per drive, of drives that reached 2, 5 or 10 years since their
    // purchase and were not told so; then reloads the drives.
    void checkDriveAges();
    // The age check half a second from now, unless the coordinator is gone by then (a dated
    // drive was added, or the settings sheet saved a changed purchase date).
    void checkDriveAgesWeak();
    bool showingAgeAlert() const { return m_showingAgeAlert; }
    // Whole years from the purchase day to `today`: the largest n with purchase + n years <= today
    // (a 29 February purchase is a year older on 28 February of a common year); negative for a
    // purchase still to come.
    static int ageInYears(QDate purchase, QDate today);

    // --- eject ---
    // Unmounts and ejects a connected drive that is not being scanned, once its thumbnail job has
    // let go of its files; a refusal asks whether to try again or force it.
    void eject(const Drive& drive);
    // From the eject's request until its answer (or the alert's choice): no scan starts meanwhile.
    bool isEjecting(int64_t driveId) const { return m_ejecting.contains(driveId); }
    // Milliseconds an eject waits at most for the drive's stopped thumbnail job to end.
    static constexpr int ejectWaitMs = 10000;

    // --- removal, reveal, live location, Launch at Login ---
    // Takes the drive out of the archive: its scan, access grant, thumbnail job and store go at
    // once, its rows in the background.
    void removeDrive(const Drive& drive);
    // The drive's rows are being deleted; it is hidden meanwhile.
    bool isRemoving(int64_t driveId) const { return m_removing.contains(driveId); }
    // Opens the result's drive at its folder with the entry selected; a volume's root does nothing.
    void revealResult(const SearchResult& result);
    void revealPlace(const SharedItem::Place& place);
    // Where the drive can be read now: its volume's mount point; none while it is not connected.
    std::optional<std::string> volumeURL(const Drive& drive);
    // Read from the system at every call.
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);

    // --- thumbnails ---
    // The open stores of the thumbnails folder.
    ThumbnailLibrary& thumbnailLibrary() { return *m_thumbLibrary; }
    // Starts the drive's job when thumbnails are on and the drive is connected, readable, scanned,
    // not being scanned, not switched off and has no job yet; else does nothing.
    void startThumbnails(int64_t driveId);
    // Asks the drive's job to stop and forgets it at once; its body finishes its slice later.
    void stopThumbnails(int64_t driveId);
    // Stops every registered job.
    void stopAllThumbnails();
    void startThumbnailsForConnectedDrives();
    void setThumbnailsEnabled(bool on, const Drive& drive);
    // Deletes the drive's store once its jobs have ended; none starts for it meanwhile.
    void deleteThumbnails(const Drive& drive);
    // Deletes every store file of the thumbnails folder once all jobs have ended.
    void deleteAllThumbnails();
    // Moves the store files into `folder` once all jobs have ended, then starts them again.
    void moveThumbnails(const std::string& folder);
    // The thumbnails folder used while `thumbsLocation` is empty: "Thumbnails" in the catalog folder.
    std::string defaultThumbnailsFolder() const;
    // Runs `fn` on the main thread once every job body of the drive (none: of all drives) has
    // ended, stopped and replaced ones included; at once when none runs.
    void afterThumbnailJobs(std::optional<int64_t> driveId, std::function<void()> fn);
    // The file's decoded thumbnail if it is cached; never reads a store, so never waits.
    std::optional<QImage> thumbnailImage(const Drive& drive, const std::string& path) const;
    // Reads and decodes the file's thumbnail away from the GUI thread and answers on it, while
    // `context` lives: none when there is none, or when the thumbnails were emptied meanwhile.
    // Equal requests are read once.
    using ThumbnailAnswer = std::function<void(std::optional<QImage>)>;
    void requestThumbnail(const Drive& drive, const std::string& path, QObject* context, ThumbnailAnswer answer);
    ThumbnailImageCache& thumbnailImageCache() { return *m_thumbCache; }
    // Once per run: offers to delete the store files of drives no longer archived.
    void deleteUnusedThumbnails();
    // A job is registered for the drive (started and not stopped or ended).
    bool hasThumbnailTask(int64_t driveId) const { return m_thumbTasks.contains(driveId); }
    // Seconds the drive's job still needs, once it has run for more than 8 s and done something.
    std::optional<double> thumbnailTimeLeft(int64_t driveId) const;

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
    void ejectingChanged();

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
        // The error came after the new index went live (its predecessor could not be removed).
        bool indexReplaced = false;
        // The catalog is damaged: the error is the damage, told of once.
        bool catalogDamaged = false;
        // The drive rows as the scan left them, read by its task, so that the window does not
        // wait for the catalog while a scan's end work keeps it busy; none when that read failed.
        std::optional<NumberedDrives> drives;
    };
    void scanFinished(int64_t driveId, ScanEnd end);
    // The part of a scan's end that may wait for a fresh description of a Time Machine volume.
    void finishScanEnd(int64_t driveId, const QString& name, const ScanEnd& end, std::optional<MountedVolume> fresh);
    void expireOutcome(TaskKey key, uint64_t outcomeId);
    // How a thumbnail job's body ended: the job's outcome, or the description of its failure.
    struct ThumbnailEnd {
        uint8_t outcome = 0;
        std::optional<QString> failure;
    };
    void applyThumbnailProgress(int64_t driveId, uint64_t job, ThumbnailJobProgress progress);
    void finishThumbnailJob(int64_t driveId, uint64_t job, const ThumbnailEnd& end);
    void clearThumbnailOutcome(int64_t driveId);
    void runThumbnailWaiters();
    struct ThumbnailRequest;
    void answerThumbnail(const QString& key, const std::shared_ptr<ThumbnailRequest>& request,
                         std::optional<QImage> image, uint64_t generation);
    void forgetThumbnailWaiter(const QString& key);
    void offerUnusedThumbnails(std::vector<std::string> paths, int64_t bytes);
    // Store files are worked on one piece at a time: `begin` runs once every earlier piece has
    // ended, and ends its own with endThumbnailFileWork(), so each piece sees the folder the
    // previous one left.
    void queueThumbnailFileWork(std::function<void()> begin);
    void endThumbnailFileWork();
    void nextThumbnailFileWork();
    void beginMoveThumbnails(const std::string& folder);
    // Runs file work on a worker and `done` with its failure, if any, back on the main thread.
    void runThumbnailFileWork(std::function<std::optional<QString>()> work,
                              std::function<void(std::optional<QString>)> done);
    void raiseThumbsVersion();
    void emptyAnalysisCaches();
    // Runs a catalog write of a user's action; a failure goes to errorMessage. Gives success.
    bool reportingFailure(const std::function<void()>& write);
    // Puts a failure's description into errorMessage; a damaged catalog is told of only once.
    void reportFailure(const std::exception& error);
    // Tells the person the catalog is damaged, the first time only: every write fails from then
    // on, each for the same reason.
    void reportCatalogDamage(const QString& description);
    // Updates a drive's row from its volume, or, while the catalog is being checked, once the
    // check has answered (a housekeeping write that must not hold up the window).
    void refreshDriveRow(int64_t driveId, const MountedVolume& volume);
    void catalogChecked();
    // The sections after the move, or none when the move changes nothing.
    std::optional<std::vector<SectionId>> movedSections(SectionId section, SectionId target, bool after) const;
    // Replaces the drives by the live order of a drag, for the views to ease into place.
    void showLiveOrder(std::vector<Drive> drives);
    // Puts freshly read drives into the running drag's live order, the dragged ones in the
    // sections they were dragged to; drives the live order lacks follow in their stored order.
    void keepLiveOrder(std::vector<Drive>& fresh) const;
    // Shows freshly read drives, unless a later read is shown already (a read's answer may reach
    // the main thread after a newer one's).
    void applyDrives(NumberedDrives read);
    // After a person's own move of drives was stored: that order, as stored, replaces a running
    // drag's live one (the drag then ends without writing).
    void reloadStoredOrder();
    void persistDriveOrder(const std::vector<int64_t>& draggedIds);
    void saveSectionMembership(const std::vector<int64_t>& movedIds, SectionId section,
                               const std::vector<Drive>& sectionDrives);

    Services m_services;
    bool m_catalogDamageTold = false;
    bool m_checkingCatalog = false;
    std::map<int64_t, MountedVolume> m_refreshesAfterCheck;

    std::vector<Drive> m_drives;
    // The number of the catalog read that m_drives comes from.
    uint64_t m_drivesRead = 0;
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
    // The number of each drive's registered job: a stopped or replaced job's late progress and end
    // carry another one and leave the newer job's entries alone.
    std::map<int64_t, uint64_t> m_thumbTasks;
    uint64_t m_lastThumbJob = 0;
    std::unique_ptr<ThumbnailLibrary> m_thumbLibrary;
    // Job bodies whose end has not been handled yet, per drive, stopped and replaced ones included.
    std::map<int64_t, int> m_thumbBodies;
    struct ThumbnailWaiter {
        std::optional<int64_t> driveId;
        std::function<void()> fn;
    };
    std::vector<ThumbnailWaiter> m_thumbWaiters;
    // Store files being deleted or moved: no job starts for these drives (or any) meanwhile.
    std::multiset<int64_t> m_thumbFileDrives;
    int m_thumbFileWorkAll = 0;
    uint64_t m_lastThumbFileWork = 0;
    std::deque<std::function<void()>> m_thumbFileQueue;
    bool m_thumbFileBusy = false;
    bool m_thumbFileStarting = false;
    bool m_unusedThumbnailsOffered = false;
    struct ThumbnailWaiting {
        QPointer<QObject> context;
        ThumbnailAnswer answer;
        QMetaObject::Connection gone;
    };
    std::map<QString, std::shared_ptr<ThumbnailRequest>> m_thumbRequests;
    std::unique_ptr<ThumbnailImageCache> m_thumbCache;
    // Set while store files move: lookups open no store meanwhile.
    struct ThumbnailReadGate;
    std::shared_ptr<ThumbnailReadGate> m_thumbReadGate;
    std::unique_ptr<QThreadPool> m_thumbReaders;
    std::optional<QString> m_thumbNotice;
    int64_t m_thumbsVersion = 0;
    std::map<TaskKey, TaskOutcome> m_finishedTasks;
    // Which recording each shown outcome is, so a delayed expiry removes only its own.
    std::map<TaskKey, uint64_t> m_outcomeIds;
    uint64_t m_lastOutcomeId = 0;
    std::map<int64_t, BrowseSpot> m_browseSpots;
    bool m_showingAgeAlert = false;
    std::optional<std::vector<FileTypeTotal>> m_fileTypes;
    std::map<int64_t, std::vector<FileTypeTotal>> m_driveFileTypes;
    std::optional<std::vector<int64_t>> m_driveDrag;
    uint64_t m_driveDragToken = 0;
    // The token of the drag whose release is still to come: taken by the release call.
    std::optional<uint64_t> m_driveDragAwaitingRelease;
    bool m_driveDragMoved = false;
    std::optional<Drive> m_noteDrive;
    QString m_noteDraft;
    QString m_mainGroupName;
    int64_t m_mainGroupIndex = 0;
    std::optional<SectionDrag> m_sectionDrag;
    std::optional<SectionDropTarget> m_sectionDropTarget;
    uint64_t m_sectionDragToken = 0;
    std::optional<uint64_t> m_sectionDragAwaitingRelease;

    // --- statistics, ages, eject and removal ---
    void setDuplicatesLoading(bool loading);
    struct EjectAttempt {
        uint64_t serial = 0;
        std::string url;
        QString name;
        // The unmount was asked for.
        bool unmounting = false;
        // Why the system said no, once it did.
        EjectRefusal refusal;
    };
    void unmountForEject(int64_t driveId, uint64_t serial);
    void ejectAnswered(int64_t driveId, uint64_t serial, std::optional<EjectRefusal> refusal);
    void showEjectRefusals();
    void forceEjectFinished(int64_t driveId, uint64_t serial, std::optional<EjectRefusal> refusal);
    void endEject(int64_t driveId, bool restartThumbnails);
    const EjectAttempt* ejectAttempt(int64_t driveId, uint64_t serial) const;
    void driveDeleted(int64_t driveId);

    uint64_t m_analysisGeneration = 0;
    // The generation of the running file-type load.
    std::optional<uint64_t> m_fileTypesLoad;
    // Drives being ejected; no thumbnail job starts for them meanwhile.
    std::map<int64_t, EjectAttempt> m_ejecting;
    uint64_t m_lastEject = 0;
    // Refused ejects waiting for the alert, which shows one at a time.
    std::vector<std::pair<int64_t, uint64_t>> m_ejectRefusals;
    bool m_showingEjectAlert = false;
    // Drives removed whose row is not yet deleted.
    std::set<int64_t> m_removing;

    // --- drive settings ---
    void startNextSettingsSave();
    std::deque<DriveSettingsEdit> m_settingsSaves;
    bool m_savingSettings = false;

    // Shared by every browser's releases; the board's workers use it, so it is declared before it.
    std::unique_ptr<PacedMemoryRelease> m_listingMemoryRelease;

    // Declared last: it goes first, stopping and joining every worker before the state they
    // report to. (Held through a pointer: the thread headers are more than moc can parse.)
    std::unique_ptr<TaskBoard> m_tasks;
};
