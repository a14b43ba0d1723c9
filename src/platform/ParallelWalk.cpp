#include "platform/ParallelWalk.h"

#include "platform/FolderReading.h"
#include "platform/TaskCancelled.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

// One item of a listed folder.
struct ParallelWalk::Listed {
    std::string name;
    Item details;
    // Set for a folder whose items are wanted; it is listed in turn.
    std::unique_ptr<Folder> folder;
};

struct ParallelWalk::Folder {
    Folder* parent = nullptr;
    // Its place among its parent's items, which gives the order of the walk.
    size_t index = 0;
    // The depth of its items: 0 for the root's.
    int depth = 0;
    std::string name;
    // Relative to the root: empty for the root, else "/A/B".
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;

    enum class State { waiting, listing, listed };
    State state = State::waiting;
    std::vector<Listed> items;
    int unreadable = 0;
    // The listing broke off with this error (for the root, the walk cannot go on).
    int error = 0;
    // The drive failed while this folder was opened or listed: the walk ends when it gets here.
    int deviceError = 0;

    // Open while its sub-folders are still to be opened and there is room; -1 when closed.
    int fd = -1;
    int fdUsers = 0;
    size_t foldersToOpen = 0;
};

bool ParallelWalk::Earlier::operator()(const Folder* a, const Folder* b) const
{
    if (a == b)
        return false;
    const Folder* x = a;
    const Folder* y = b;
    while (x->depth > y->depth)
        x = x->parent;
    while (y->depth > x->depth)
        y = y->parent;
    // One holds the other: the holder comes first.
    if (x == y)
        return a->depth < b->depth;
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x->index < y->index;
}

ParallelWalk::ParallelWalk(const std::string& root, int walkers, FolderFilter enter, std::stop_token stop,
                           int openFolderLimit, size_t itemsAhead)
        : m_enter(std::move(enter)), m_walkers(size_t(std::max(walkers, 0)))
          // The root and two for the folder being listed.
          ,
          m_openFolderLimit(std::max(openFolderLimit, 3)), m_itemsAheadLimit(std::max<size_t>(itemsAhead, 1))
{
    const FolderReading::Root rootFolder = FolderReading::openRoot(root);
    m_rootDevice = rootFolder.device;
    m_rootMountId = rootFolder.mountId;
    m_rootCreated = rootFolder.created;
    m_rootModified = rootFolder.modified;
    m_root = std::make_unique<Folder>();
    m_root->device = rootFolder.device;
    m_root->inode = rootFolder.inode;
    m_root->fd = rootFolder.fd;
    opened();
    m_waiting.insert(m_root.get());
    m_frames.push_back({m_root.get()});

    m_onStop.emplace(std::move(stop), std::function<void()>([this] {
                         {
                             std::lock_guard lock(m_mutex);
                             m_stopping = true;
                             m_stopRequested = true;
                         }
                         m_workToDo.notify_all();
                         m_listed.notify_all();
                     }));
    for (size_t i = 0; i < m_walkers; ++i) {
        m_threads.emplace_back([this] { work(); });
        pthread_setname_np(m_threads.back().native_handle(), "ck-walk");
    }
}

ParallelWalk::~ParallelWalk()
{
    m_onStop.reset();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stopRequested = true;
    }
    m_workToDo.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    for (Folder* kept : m_kept)
        closeFolder(kept->fd);
    closeFolder(m_root->fd);
    // Folder by folder: a deep tree freed from its root down would take as deep a recursion.
    std::vector<std::unique_ptr<Folder>> doomed;
    doomed.push_back(std::move(m_root));
    while (!doomed.empty()) {
        std::unique_ptr<Folder> folder = std::move(doomed.back());
        doomed.pop_back();
        for (Listed& item : folder->items) {
            if (item.folder)
                doomed.push_back(std::move(item.folder));
        }
    }
}

void ParallelWalk::opened()
{
    const int now = ++m_openNow;
    int most = m_mostOpen.load();
    while (now > most && !m_mostOpen.compare_exchange_weak(most, now)) { }
}

void ParallelWalk::closeFolder(int fd)
{
    if (fd < 0)
        return;
    close(fd);
    --m_openNow;
}

bool ParallelWalk::roomForTwo()
{
    while (m_slotsUsed + 2 > m_openFolderLimit) {
        // A kept folder nobody is opening from right now is opened again when needed.
        const auto idle = std::find_if(m_kept.begin(), m_kept.end(), [](Folder* f) { return f->fdUsers == 0; });
        if (idle == m_kept.end())
            return false;
        closeFolder((*idle)->fd);
        (*idle)->fd = -1;
        m_kept.erase(idle);
        --m_slotsUsed;
    }
    return true;
}

bool ParallelWalk::mayStart(const Folder& folder)
{
    if (&folder != m_wanted && m_itemsAhead >= m_itemsAheadLimit)
        return false;
    return roomForTwo();
}

void ParallelWalk::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workToDo.wait(lock, [&] { return m_stopping || (!m_waiting.empty() && mayStart(**m_waiting.begin())); });
        if (m_stopping)
            return;
        Folder& folder = **m_waiting.begin();
        m_waiting.erase(m_waiting.begin());
        folder.state = Folder::State::listing;
        m_slotsUsed += 2;
        list(folder, lock);
    }
}

void ParallelWalk::closeWhenDone(Folder& folder)
{
    if (&folder == m_root.get() || folder.fd < 0 || folder.fdUsers > 0 || folder.foldersToOpen > 0)
        return;
    closeFolder(folder.fd);
    folder.fd = -1;
    m_kept.erase(&folder);
    --m_slotsUsed;
}

int ParallelWalk::openFolder(Folder& folder, std::unique_lock<std::mutex>& lock, int& error)
{
    error = 0;
    Folder& parent = *folder.parent;
    int at = parent.fd;
    bool ownAt = false;
    if (at >= 0) {
        ++parent.fdUsers;
    } else {
        // Down again by name from the nearest open folder (the root at the latest), with the
        // two open folders set aside for this listing.
        std::vector<Folder*> down{&parent};
        while (down.back()->parent->fd < 0)
            down.push_back(down.back()->parent);
        Folder& from = *down.back()->parent;
        ++from.fdUsers;
        const int fromFd = from.fd;
        lock.unlock();
        int fd = fromFd;
        for (auto level = down.rbegin(); level != down.rend() && fd >= 0; ++level) {
            int below = FolderReading::openFolder(fd, (*level)->name.c_str(), O_NOFOLLOW);
            if (below < 0)
                error = errno;
            if (below >= 0) {
                opened();
                if (!FolderReading::isSameFolder(below, (*level)->device, (*level)->inode)) {
                    closeFolder(below);
                    below = -1;
                }
            }
            if (fd != fromFd)
                closeFolder(fd);
            fd = below;
        }
        lock.lock();
        --from.fdUsers;
        closeWhenDone(from);
        at = fd;
        ownAt = true;
    }

    int fd = -1;
    if (at >= 0) {
        lock.unlock();
        fd = FolderReading::openFolder(at, folder.name.c_str(), O_NOFOLLOW);
        if (fd < 0)
            error = errno;
        if (fd >= 0) {
            opened();
            // Between listing and opening the name may have come to mean another folder, whose
            // items would be filed under the one that was listed.
            if (!FolderReading::isSameFolder(fd, folder.device, folder.inode)) {
                closeFolder(fd);
                fd = -1;
            }
        }
        lock.lock();
    }
    --parent.foldersToOpen;
    if (!ownAt) {
        --parent.fdUsers;
    } else if (at >= 0) {
        // Kept for its other sub-folders when there is room.
        if (parent.fd < 0 && parent.foldersToOpen > 0 && m_slotsUsed < m_openFolderLimit) {
            parent.fd = at;
            m_kept.insert(&parent);
            ++m_slotsUsed;
        } else {
            closeFolder(at);
        }
    }
    closeWhenDone(parent);
    return fd;
}

void ParallelWalk::list(Folder& folder, std::unique_lock<std::mutex>& lock)
{
    const bool isRoot = &folder == m_root.get();
    int openError = 0;
    const int fd = isRoot ? folder.fd : openFolder(folder, lock, openError);
    lock.unlock();

    std::vector<Listed> items;
    int unreadable = 0;
    int error = 0;
    int deviceError = 0;
    // Counts a read that failed, or notes the drive's failure, which ends the listing.
    const auto failed = [&](int why) {
        if (FolderReading::isDeviceError(why))
            deviceError = why;
        else
            ++unreadable;
    };
    size_t folders = 0;
    if (fd < 0) {
        failed(openError);
    } else {
        alignas(dirent64) std::array<char, 32 * 1024> buffer;
        while (!m_stopRequested && deviceError == 0) {
            const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
            if (got <= 0) {
                if (got < 0) {
                    error = errno;
                    failed(error);
                }
                break;
            }
            for (ssize_t at = 0; at < got && deviceError == 0;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '\0' || name[0] == '.')
                    continue;
                Listed& listed = items.emplace_back();
                listed.name = name;
                struct statx stx { };
                if (statx(fd, name, FolderReading::lookupFlags, FolderReading::detailsMask, &stx) != 0) {
                    failed(errno);
                    continue;
                }
                DirectoryWalk::describe(stx, m_rootDevice, m_rootMountId, listed.details);
                if (S_ISDIR(stx.stx_mode) && !listed.details.mountedHere && m_enter(listed.name)) {
                    auto below = std::make_unique<Folder>();
                    below->parent = &folder;
                    below->index = items.size() - 1;
                    below->depth = folder.depth + 1;
                    below->name = listed.name;
                    below->path = folder.path + '/' + listed.name;
                    below->device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
                    below->inode = stx.stx_ino;
                    listed.folder = std::move(below);
                    ++folders;
                }
            }
        }
    }

    lock.lock();
    folder.items = std::move(items);
    folder.unreadable += unreadable;
    folder.error = error;
    folder.deviceError = deviceError;
    folder.foldersToOpen = folders;
    folder.state = Folder::State::listed;
    m_itemsAhead += folder.items.size();
    for (Listed& item : folder.items) {
        if (item.folder)
            m_waiting.insert(item.folder.get());
    }
    m_slotsUsed -= 2;
    if (!isRoot && fd >= 0) {
        if (folders > 0 && m_slotsUsed < m_openFolderLimit) {
            folder.fd = fd;
            m_kept.insert(&folder);
            ++m_slotsUsed;
        } else {
            closeFolder(fd);
        }
    }
    // One thread for each new folder, and one for the room this listing leaves.
    for (size_t i = 0; i <= std::min(folders, m_walkers); ++i)
        m_workToDo.notify_one();
    if (m_wanted)
        m_listed.notify_one();
}

void ParallelWalk::await(Folder& folder)
{
    std::unique_lock lock(m_mutex);
    m_wanted = &folder;
    for (;;) {
        if (m_stopRequested)
            throw TaskCancelled();
        if (folder.state == Folder::State::listed)
            break;
        if (folder.state == Folder::State::waiting && roomForTwo()) {
            m_waiting.erase(&folder);
            folder.state = Folder::State::listing;
            m_slotsUsed += 2;
            list(folder, lock);
            continue;
        }
        // A thread lists it, or finishes a listing and leaves room.
        m_listed.wait(lock);
    }
    m_wanted = nullptr;
}

void ParallelWalk::release(Folder& folder)
{
    bool roomAgain = false;
    {
        std::lock_guard lock(m_mutex);
        roomAgain = m_itemsAhead >= m_itemsAheadLimit && m_itemsAhead - folder.items.size() < m_itemsAheadLimit;
        m_itemsAhead -= folder.items.size();
    }
    if (roomAgain)
        m_workToDo.notify_all();
    // Its sub-folders have all been read by now.
    std::vector<Listed>().swap(folder.items);
}

bool ParallelWalk::next(Item& item)
{
    if (m_stopRequested)
        throw TaskCancelled();
    while (!m_frames.empty()) {
        Frame& top = m_frames.back();
        Folder& folder = *top.folder;
        if (!top.started) {
            await(folder);
            top.started = true;
            m_unreadable += folder.unreadable;
            if (folder.deviceError != 0)
                throw std::system_error(folder.deviceError, std::generic_category(), "reading the volume");
            if (folder.error != 0 && &folder == m_root.get())
                throw std::system_error(folder.error, std::generic_category(), "listing the root folder");
        }
        if (top.next == folder.items.size()) {
            release(folder);
            m_frames.pop_back();
            continue;
        }
        Listed& listed = folder.items[top.next++];
        item = listed.details;
        item.name = listed.name;
        item.folderPath = folder.path;
        item.depth = folder.depth;
        if (listed.folder)
            m_frames.push_back({listed.folder.get()});
        return true;
    }
    return false;
}
