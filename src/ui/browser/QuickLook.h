#pragma once

#include "platform/FileBeneath.h"
#include "ui/kit/PreviewPanelControl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppState;
class DriveBrowser;
class PreviewPanel;
class QWidget;
class ThumbnailLibrary;
struct Drive;
struct Entry;

// The preview of archived files: the items the panel shows, how an item is found on the drive or
// among the stored thumbnails, and the panel itself. A drive's file is held open only while it is
// read for the panel: what the panel keeps is the picture or text it drew.
class QuickLook final : public QObject, public PreviewPanelControl {
    Q_OBJECT
public:
    // The folder of temporary preview files: private to this user, removed at quit. A path only;
    // the first offline preview of a run prepares it.
    static QString previewFolder();
    // Deletes the preview folder with everything in it; nothing happens when it is missing or
    // is not a folder of this user (a link planted there is left alone).
    static void removePreviewFolder();
    // Once per process: removes what stands at the preview folder (a link is unlinked, never
    // followed), creates it owner-only and checks it is a folder of ours. Gives whether it is
    // usable; when not, no offline preview is written this run.
    static bool preparePreviewFolder();
    // The name of an entry's temporary file: its drive and path hashed, so equal paths on two
    // drives differ and any path gives a short name.
    static QString previewFileName(const std::string& volumeUUID, const std::string& path);

    // An entry of the archive, as the browser knows it without touching any file.
    struct Archived {
        std::string volumeUUID;
        // Relative to the volume's root, as the thumbnail stores key it; empty for the root.
        std::string path;
        // The volume's mount point while it is connected and the names give a path under it.
        std::optional<std::string> liveRoot;
        bool isFolder = false;
        std::optional<std::string> type;
        friend bool operator==(const Archived&, const Archived&) = default;
    };
    // What the panel shows: a title and either a file or folder's URL or an archived entry, fixed
    // when the item is made.
    struct Item {
        std::optional<QUrl> previewItemURL;
        std::optional<QString> previewItemTitle;
        std::optional<Archived> archived = std::nullopt;
        friend bool operator==(const Item&, const Item&) = default;
        // Whether two items show the same thing: the URL, else the drive and the path.
        bool sameAs(const Item& other) const;
    };
    // The item for an entry of the browser's open folder, made without touching any file: none
    // for a folder of a drive that is not connected, or for names that give no path.
    static std::optional<Item> itemFor(DriveBrowser& browser, const Entry& entry);
    // The same for an entry given by the names below the volume's root down to it (its own last).
    static std::optional<Item> itemFor(AppState& state, const Drive& drive, const std::vector<std::string>& components,
                                       const Entry& entry);

    // What resolving an item found, for the panel to show.
    struct Preview {
        QString title;
        // A regular file on the drive, opened for reading (the panel reads this, never a path).
        std::shared_ptr<FileDescriptor> liveFile;
        // A folder on the drive (or a volume's root).
        bool folder = false;
        // The stored thumbnail and the temporary file holding it (empty when it could not be
        // written).
        std::optional<QByteArray> stored;
        QString storedFile;
        std::optional<std::string> type;
    };
    // Finds what an item shows: the live file or folder below the mount point, else the stored
    // thumbnail. Touches the drive and the store, so it runs on a worker. `library` may be none.
    static std::optional<Preview> resolve(const Item& item, ThumbnailLibrary* library);

    // The preview of one main window's views: its panel is a tool window of `window` (a window of
    // its own without one), made here and going with this object.
    // Lookups run through `state`'s tasks; without one, archived items find nothing and the panel
    // decodes on the spot. The keyboard hooks close the panel and let keys typed in it through by
    // asking this object, the newest one made.
    QuickLook(AppState* state, QWidget* window, QObject* parent = nullptr);
    ~QuickLook() override;

    PreviewPanel* panel() const;
    // The panel exists and is shown.
    bool isPanelVisible() const;
    QWidget* shownPanel() const override;
    // Hides the panel when it is shown and drops any answer being looked for.
    void closePanel() override;

    // What sounds when there is nothing to show; the system's beep by default.
    void setBeeper(std::function<void()> beeper);

    // The item last shown; none until one is. Only the item: what it resolved to (the live file
    // among it) is let go of once the panel has drawn it.
    const std::optional<Item>& item() const { return m_item; }
    // An answer is being looked for.
    bool isResolving() const { return m_resolving; }
    // Closes a shown panel (the item is not looked at), or drops an answer being looked for;
    // else, without an item, beeps; else shows the item once it is found, or beeps when it
    // finds nothing.
    void toggle(const std::optional<Item>& item);
    // Only while the panel is shown: closes it without an item, keeps it as it is for the same
    // item, else shows the new item once found, or closes when it finds nothing.
    void update(const std::optional<Item>& item);

private:
    enum class Purpose { open, follow, enlarge };
    void look(const Item& item, Purpose purpose);
    void answered(const Item& item, Purpose purpose, std::optional<Preview> preview);
    void show(const Item& item, Preview preview);
    void dropPending();
    void beep();
    bool onEjectingDrive(const Item& item) const;
    // An eject of a drive is under way: nothing of it is held or read for the panel any more.
    void letGoOfEjectingDrives();

    QPointer<AppState> m_state;
    QPointer<PreviewPanel> m_panel;
    std::function<void()> m_beeper;
    std::optional<Item> m_item;
    // The item of the latest lookup.
    std::optional<Item> m_asked;
    // The latest lookup; an answer of an older one is dropped.
    uint64_t m_request = 0;
    bool m_resolving = false;
};
