#pragma once

#include "platform/DirectoryWalk.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The walk of DirectoryWalk with its folders listed on several threads, for drives that answer
// many requests at once (solid state); on a spinning disk the threads would only make its head
// jump between folders. It gives the very same items in the very same order: every folder before
// what it holds, a folder's items right after it, and each folder's items in the order the file
// system lists them. The rules are DirectoryWalk's: links never followed, automounts never
// triggered, other file systems never entered, hidden names neither listed nor entered.
//
// The threads list folders ahead of the reader, the ones it needs next first, until the items
// listed and not yet read reach `itemsAhead`; the reader lists a folder itself when none of them
// has taken it. At most `openFolderLimit` folders are open at once across all threads: a folder
// stays open while its sub-folders are still to be opened and there is room, else it is opened
// again from the nearest open folder above it, name by name, checked to be the same folder.
class ParallelWalk {
public:
    using Item = DirectoryWalk::Item;
    // Whether the items of a folder the walk found are wanted (asked only for folders of the
    // volume's own file system). Called on any of the walk's threads.
    using FolderFilter = std::function<bool(std::string_view name)>;

    static constexpr size_t defaultItemsAhead = 200'000;

    // Opens the root folder and starts `walkers` threads. Throws std::system_error when the root
    // cannot be opened. Once `stop` is requested the threads stop and next() throws TaskCancelled.
    ParallelWalk(const std::string& root, int walkers, FolderFilter enter, std::stop_token stop = {},
                 int openFolderLimit = DirectoryWalk::defaultOpenFolderLimit, size_t itemsAhead = defaultItemsAhead);
    // Stops the threads and waits for them.
    ~ParallelWalk();

    ParallelWalk(const ParallelWalk&) = delete;
    ParallelWalk& operator=(const ParallelWalk&) = delete;

    dev_t rootDevice() const { return m_rootDevice; }
    std::optional<Date> rootCreated() const { return m_rootCreated; }
    std::optional<Date> rootModified() const { return m_rootModified; }

    // The next item; false after the last. The item's texts stay valid until the next call.
    // Throws std::system_error when the root's own listing cannot be read or the drive fails to
    // read anything (a device error, FolderReading::isDeviceError) in the folder it comes to, and
    // TaskCancelled when the stop was requested.
    bool next(Item& item);

    // Folders that could not be opened or listed to the end, and items whose details could not
    // be read, for any reason but a failing drive, counted as the walk gives out the folders
    // where they were met: after the last item it equals DirectoryWalk's count for the same tree.
    int unreadable() const { return m_unreadable; }

    // The most folders that were open at the same time, the root included.
    int mostOpenFolders() const { return m_mostOpen.load(); }

private:
    struct Folder;
    struct Listed;
    struct Frame {
        Folder* folder = nullptr;
        size_t next = 0;
        bool started = false;
    };
    struct Earlier {
        bool operator()(const Folder* a, const Folder* b) const;
    };

    void work();
    // Whether a thread may start listing the first folder waiting: there is room for two more
    // open folders (closing kept ones that nobody uses if need be) and, unless it is the folder
    // the reader waits for, for more items ahead.
    bool mayStart(const Folder& folder);
    bool roomForTwo();
    // Lists `folder`, taken from the waiting ones with two open folders set aside for it. Called
    // and returns with the lock held; reads the folder without it.
    void list(Folder& folder, std::unique_lock<std::mutex>& lock);
    // Gives -1 with the reason in `error` (0 when the name is there but no longer that folder).
    int openFolder(Folder& folder, std::unique_lock<std::mutex>& lock, int& error);
    void closeWhenDone(Folder& folder);
    // Waits until `folder` is listed, listing it here when no thread has taken it.
    void await(Folder& folder);
    void release(Folder& folder);
    void opened();
    void closeFolder(int fd);

    const FolderFilter m_enter;
    const size_t m_walkers;
    const int m_openFolderLimit;
    const size_t m_itemsAheadLimit;
    dev_t m_rootDevice = 0;
    std::optional<uint64_t> m_rootMountId;
    std::optional<Date> m_rootCreated;
    std::optional<Date> m_rootModified;

    // Everything below is guarded by the mutex, but for the reader's own frames and count.
    std::mutex m_mutex;
    // Threads wait for folders to list (or room to list them), the reader for the one it needs;
    // each is woken only by what it waits for, a wake-up per folder being as dear as its listing.
    std::condition_variable m_workToDo;
    std::condition_variable m_listed;
    std::unique_ptr<Folder> m_root;
    std::set<Folder*, Earlier> m_waiting;
    // Folders kept open for the sub-folders still to be opened from them.
    std::set<Folder*> m_kept;
    Folder* m_wanted = nullptr;
    // The root, the kept folders and two for each folder being listed.
    int m_slotsUsed = 1;
    size_t m_itemsAhead = 0;
    bool m_stopping = false;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<int> m_openNow = 0;
    std::atomic<int> m_mostOpen = 0;

    std::vector<Frame> m_frames;
    int m_unreadable = 0;

    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
    std::vector<std::thread> m_threads;
};
