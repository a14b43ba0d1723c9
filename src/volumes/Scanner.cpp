#include "volumes/Scanner.h"

#include "catalog/Database.h"
#include "catalog/Saturating.h"
#include "platform/DirectoryWalk.h"
#include "platform/FolderReading.h"
#include "platform/ParallelWalk.h"
#include "platform/StandardPath.h"
#include "platform/TaskCancelled.h"
#include "volumes/ScanError.h"
#include "volumes/ScanWriter.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace {

const std::string aliasKind = "Alias";
const std::string folderKind = "Folder";
const std::string documentKind = "Document";

// What is known of each folder found, by its number (the root is 0). The walk gives a folder's
// items right after it, so a folder is finished once the walk is back above it: its totals are
// final then, and go to the catalog with the next batch, which keeps them out of the switch.
struct FolderBook {
    std::vector<uint32_t> parents{0};
    std::vector<FolderTotals> totals{FolderTotals{}};

    uint32_t add(uint32_t parent)
    {
        parents.push_back(parent);
        totals.emplace_back();
        return uint32_t(parents.size() - 1);
    }

    // Adds a finished folder's totals to its parent's, and hands them to the writer; a folder with
    // nothing below keeps the zeros it was written with.
    void finish(uint32_t folder, ScanWriter& writer)
    {
        const FolderTotals done = totals[folder];
        FolderTotals& parent = totals[parents[folder]];
        // Sizes are the drive's own: sparse files can claim more than 64 bits hold together.
        parent.size = Saturating::add(parent.size, done.size);
        parent.itemCount += done.itemCount;
        if (done.size != 0 || done.itemCount != 0)
            writer.addFinished({folder, done});
    }
};

} // namespace

Scanner::Scanner(int64_t driveId, std::string rootPath, std::string volumeName, Database& db,
                 const TypeRegistry& types)
    : m_driveId(driveId)
    , m_rootPath(standardisedPath(rootPath))
    , m_volumeName(std::move(volumeName))
    , m_db(db)
    , m_types(types)
{
}

bool Scanner::isSkippedFolderName(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> names = {"$RECYCLE.BIN", "System Volume Information", "RECYCLER",
                                                              "lost+found"};
    for (std::string_view skipped : names) {
        if (name == skipped)
            return true;
    }
    return false;
}

const std::string& Scanner::kindDescription(const std::optional<std::string>& uti, bool isFolder, bool isLink)
{
    if (isLink)
        return aliasKind;
    if (!uti)
        return isFolder ? folderKind : documentKind;
    if (auto it = m_kindCache.find(*uti); it != m_kindCache.end())
        return it->second;

    QString text = m_types.description(*uti);
    if (text.isEmpty() || uti->starts_with("dyn.")) {
        if (isFolder)
            text = QString::fromStdString(folderKind);
        else if (const auto extension = m_types.preferredExtension(*uti); extension && !extension->empty())
            text = QString::fromUtf8(extension->data(), qsizetype(extension->size())).toUpper() + QStringLiteral(" file");
        else
            text = QString::fromStdString(documentKind);
    }
    const qsizetype first = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    text.replace(0, first, text.left(first).toUpper());
    return m_kindCache.emplace(*uti, text.toStdString()).first->second;
}

ScanProgress Scanner::scan(std::stop_token stop, const ProgressCallback& onProgress)
{
    // Waiting here rather than at the first write keeps the catalog queue free for the reads.
    m_db.waitForCheck();
    const int64_t snapshot = m_db.nextSnapshot(m_driveId);
    // The catalog's own clean-up leaves a drive alone while it is being scanned.
    struct ScanEnd {
        Database& db;
        int64_t driveId;
        ~ScanEnd() { db.scanEnded(driveId); }
    } scanEnd{m_db, m_driveId};
    // Rows of an earlier scan that stopped before its switch carry the same number; left in
    // place they would join this scan's index.
    if (const auto leftovers = m_db.deleteEntriesInChunks(EntryScope::snapshot(m_driveId, snapshot)); !leftovers)
        throw leftovers.failure ? *leftovers.failure : DBError("the rows of an unfinished earlier scan could not be removed");
    ScanProgress result;
    try {
        result = walk(snapshot, stop, onProgress);
    } catch (...) {
        // The drive still names its old snapshot; only this scan's own rows go.
        m_db.deleteEntriesInChunks(EntryScope::snapshot(m_driveId, snapshot));
        throw;
    }
    // The new index is complete and live; rows of the old one that stay would point at a catalog
    // that cannot delete (a damaged or full file), which the person must hear of.
    if (const auto old =
            m_db.deleteEntriesInChunks(EntryScope::before(m_driveId, snapshot), {}, Database::scanCleanupChunkRows);
        !old && old.failure)
        throw ScanError::previousIndexLeft(old.failure->errorDescription());
    return result;
}

int Scanner::walkersFor(std::optional<DriveKind> kind)
{
    return kind == DriveKind::hdd ? 1 : solidStateWalkers;
}

ScanProgress Scanner::walk(int64_t snapshot, const std::stop_token& stop, const ProgressCallback& onProgress)
{
    // Opened before anything is written: a root that cannot be read must not become an empty index.
    if (m_walkers > 1) {
        std::optional<ParallelWalk> tree;
        try {
            tree.emplace(
                m_rootPath, m_walkers, [](std::string_view name) { return !isSkippedFolderName(name); }, stop);
        } catch (const std::system_error&) {
            throw ScanError::cannotOpen(m_rootPath);
        }
        return record(*tree, snapshot, stop, onProgress);
    }
    std::optional<DirectoryWalk> tree;
    try {
        tree.emplace(m_rootPath);
    } catch (const std::system_error&) {
        throw ScanError::cannotOpen(m_rootPath);
    }
    return record(*tree, snapshot, stop, onProgress);
}

template <typename Walk>
ScanProgress Scanner::record(Walk& tree, int64_t snapshot, const std::stop_token& stop,
                             const ProgressCallback& onProgress)
{
    if (m_requiredDevice && tree.rootDevice() != *m_requiredDevice)
        throw ScanError::cannotOpen(m_rootPath);
    const int64_t rootId = m_db.insertScanRoot(m_driveId, snapshot, m_volumeName, tree.rootCreated(),
                                               tree.rootModified());

    ScanWriter writer(m_db, m_driveId, snapshot, rootId);
    FolderBook folders;
    // The number of the folder whose items are at each depth of the walk: the last folder found
    // one level up. A folder that was not entered has no items, and is finished with nothing.
    std::vector<uint32_t> folderAtDepth{0};
    ScanProgress progress;
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastReport;

    // A root whose names can be listed but none of whose items can be looked at (a folder
    // readable but not searchable) gives nothing worth an index.
    int64_t rootItems = 0;
    int64_t rootItemsRead = 0;

    typename Walk::Item item;
    for (;;) {
        TaskCancelled::throwIfRequested(stop);
        try {
            if (!tree.next(item))
                break;
        } catch (const std::system_error& e) {
            if (FolderReading::isDeviceError(e.code().value()))
                throw ScanError::readFailed(m_rootPath, e.code().value());
            throw ScanError::cannotOpen(m_rootPath);
        }
        // Folders found deeper than this item are done with.
        while (folderAtDepth.size() > size_t(item.depth) + 1) {
            folders.finish(folderAtDepth.back(), writer);
            folderAtDepth.pop_back();
        }
        if (item.depth == 0) {
            ++rootItems;
            rootItemsRead += item.detailsRead ? 1 : 0;
        }
        const bool isFolder = item.isFolder();
        if (isFolder && isSkippedFolderName(item.name))
            continue;

        ScannedEntry entry;
        entry.folder = folderAtDepth[size_t(item.depth)];
        entry.name = item.name;
        entry.isDir = isFolder;
        if (item.detailsRead) {
            entry.size = isFolder ? 0 : item.size;
            entry.created = item.created;
            entry.modified = item.modified;
            entry.uti = S_ISREG(item.mode) ? m_types.identifierForFileName(item.name)
                                           : TypeRegistry::identifierForSpecialFile(item.mode);
        }
        entry.kindDesc = kindDescription(entry.uti, isFolder, item.isLink());

        if (isFolder) {
            folderAtDepth.push_back(folders.add(entry.folder));
            ++progress.folders;
            progress.currentFolder.assign(item.folderPath).append("/").append(item.name);
            // Only a folder recorded as one is entered, so its items always find their parent.
            if constexpr (std::is_same_v<Walk, DirectoryWalk>)
                tree.enter();
        } else {
            ++progress.files;
            progress.bytes = Saturating::add(progress.bytes, entry.size);
            FolderTotals& parent = folders.totals[entry.folder];
            parent.size = Saturating::add(parent.size, entry.size);
            parent.itemCount += 1;
        }
        writer.add(std::move(entry));

        const Clock::time_point now = Clock::now();
        if (onProgress && (!lastReport || now - *lastReport > progressInterval)) {
            lastReport = now;
            progress.unreadable = tree.unreadable();
            onProgress(progress);
        }
    }
    while (folderAtDepth.size() > 1) {
        folders.finish(folderAtDepth.back(), writer);
        folderAtDepth.pop_back();
    }
    writer.finish();
    TaskCancelled::throwIfRequested(stop);
    if (rootItems > 0 && rootItemsRead == 0)
        throw ScanError::cannotOpen(m_rootPath);
    if (m_requiredDevice) {
        struct stat now {};
        if (::lstat(m_rootPath.c_str(), &now) != 0 || now.st_dev != *m_requiredDevice)
            throw ScanError::cannotOpen(m_rootPath);
    }

    progress.unreadable = tree.unreadable();
    m_db.finishScan(m_driveId, snapshot, writer.folderIds(), folders.totals.front(), progress.files);
    if (onProgress)
        onProgress(progress);
    return progress;
}
