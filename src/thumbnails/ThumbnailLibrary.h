#pragma once

#include "platform/WritableFolder.h"
#include "thumbnails/ThumbnailStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class Settings;

// The open thumbnail stores of all drives, one file per drive in the thumbnails folder: the
// setting `thumbsLocation`, else "Thumbnails" in the catalog folder. A stored folder that is no
// folder or cannot be written is refused as one the settings cannot name is: the default folder
// is used. File names, folder paths and drive keys are bytes; a name that is not UTF-8 is still a
// name.
class ThumbnailLibrary {
public:
    ThumbnailLibrary(Settings& settings, std::string catalogFolder);

    ThumbnailLibrary(const ThumbnailLibrary&) = delete;
    ThumbnailLibrary& operator=(const ThumbnailLibrary&) = delete;

    // The folder the settings name, read at every call without looking at the disk: for showing
    // and comparing on the GUI thread. Not always the folder in use (see `placement`).
    std::string chosenDirectory() const;

    // The folder in use and, when the chosen folder was refused for it, why.
    struct Placement {
        std::string folder;
        WritableFolder::Problem refused = WritableFolder::Problem::none;
    };
    // The chosen folder checked against the file system, at every call; not created here. Never
    // on the GUI thread: the folder may lie on a sleeping drive.
    Placement placement() const;
    // The folder in use, as `placement` finds it.
    std::string directory() const { return placement().folder; }

    // The open store of the drive keyed `volumeUUID`, opening it on first use. With `create` off
    // a drive without a store file gets none, and nothing is created. A store that cannot be
    // opened is absent, and the next call tries again.
    std::shared_ptr<ThumbnailStore> store(const std::string& volumeUUID, bool create);

    // Forgets the drive's store and deletes its file, with any journal a crash left beside it (a
    // new store of that name would otherwise take the journal for its own and replay it).
    // Callers make sure no job writes the store meanwhile. Never fails.
    void removeStore(const std::string& volumeUUID);

    // Forgets every open store, before the files move to another folder. A store still in use
    // closes when its last user lets go of it.
    void forgetAllStores();

    // The file name of a drive's store: its key with every "/" replaced by "_", then ".thumbs".
    static std::string storeFileName(const std::string& volumeUUID);

    // Total size of the store files directly in `folder` (hidden ones included); 0 when it
    // cannot be listed.
    static int64_t bytesUsed(const std::string& folder);

    // The store files directly in `folder`, by base name (the name without its final ".thumbs",
    // a transformed drive key); empty when it cannot be listed.
    static std::map<std::string, std::string> storeFiles(const std::string& folder);

private:
    Settings& m_settings;
    std::string m_catalogFolder;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<ThumbnailStore>> m_stores;
};
