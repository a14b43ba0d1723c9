#pragma once

#include "platform/FileBeneath.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppState;
class DriveBrowser;
class QWidget;
class ThumbnailLibrary;
struct Drive;
struct Entry;

// The preview of archived files.
class QuickLook {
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

    // The preview panel window, once one has been made; held weakly, so a closed and deleted
    // panel reads as none.
    static QWidget* panel();
    static void setPanel(QWidget* panel);
    // The panel exists and is shown.
    static bool isPanelVisible();
    // Hides the panel when it is shown; nothing otherwise.
    static void closePanel();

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

    // Where resolving runs and where the stores are; none: archived items find nothing.
    static void setState(AppState* state);
    // What sounds when there is nothing to show; the system's beep by default.
    static void setBeeper(std::function<void()> beeper);
    // Called with each preview shown (the panel's content).
    static void setShower(std::function<void(const Preview&)> shower);

    // The item last shown; none until one is.
    static const std::optional<Item>& item();
    // What the item last shown resolved to.
    static const std::optional<Preview>& preview();
    // An answer is being looked for.
    static bool isResolving();
    // Closes a shown panel (the item is not looked at), or drops an answer being looked for;
    // else, without an item, beeps; else shows the item once it is found, or beeps when it
    // finds nothing.
    static void toggle(const std::optional<Item>& item);
    // Only while the panel is shown: closes it without an item, keeps it as it is for the same
    // item, else shows the new item once found, or closes when it finds nothing.
    static void update(const std::optional<Item>& item);
};
