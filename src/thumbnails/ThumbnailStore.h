#pragma once

#include "catalog/Connection.h"
#include "catalog/MediaFile.h"
#include "thumbnails/StoredThumbnail.h"
#include "thumbnails/ThumbnailPlan.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One drive's thumbnails: an SQLite file of HEIC images keyed by the files' paths relative to
// the volume root. Used from several threads (the job's workers, the views), so every statement
// on its connection runs under the store's lock; the lock is not re-entrant.
class ThumbnailStore {
public:
    using Stored = StoredThumbnail;

    // A thumbnail to write: the file it was made of, the pixel size asked for, and the image.
    struct NewThumbnail {
        MediaFile file;
        int px = 0;
        QByteArray heic;
    };

    // The store's lock, held. Reading an image needs one, so that it can neither run unlocked nor
    // from inside the operations that lock themselves.
    class Guard {
    public:
        explicit Guard(ThumbnailStore& store) : m_store(&store), m_lock(store.m_mutex) { }

    private:
        friend class ThumbnailStore;
        ThumbnailStore* m_store;
        std::unique_lock<std::mutex> m_lock;
    };

    // The text run on every open; it changes nothing on a file that already has the table.
    static constexpr const char* creationScript = "PRAGMA auto_vacuum=INCREMENTAL;\n"
                                                  "PRAGMA journal_mode=DELETE;\n"
                                                  "CREATE TABLE IF NOT EXISTS thumbs(\n"
                                                  "    path TEXT PRIMARY KEY,\n"
                                                  "    name TEXT NOT NULL,\n"
                                                  "    size INTEGER NOT NULL,\n"
                                                  "    mtime REAL NOT NULL,\n"
                                                  "    px INTEGER NOT NULL,\n"
                                                  "    data BLOB NOT NULL\n"
                                                  ");";

    // Opens the store file at `path` (bytes), creating its folder and the file when missing.
    // Throws DBError, or FileSystemError when the folder cannot be created.
    explicit ThumbnailStore(std::string path);

    ThumbnailStore(const ThumbnailStore&) = delete;
    ThumbnailStore& operator=(const ThumbnailStore&) = delete;

    const std::string& path() const { return m_path; }

    [[nodiscard]] Guard lock() { return Guard(*this); }

    // One row without its image, as it passes: the texts are valid during the call only.
    struct RowView {
        std::string_view path;
        std::string_view name;
        int64_t size = 0;
        double mtime = 0;
        int px = 0;
    };

    // Calls `onRow` for every row, one at a time, under the store's lock (so `onRow` must not
    // use the store), holding none of them. Throws DBError, or what `onRow` throws.
    void forEachRow(const std::function<void(const RowView&)>& onRow);

    // Every row without its image, keyed by path; of a repeated path, the first row. Throws
    // DBError.
    std::map<std::string, Stored> all();

    // Moves rows (a row standing at a target is replaced; the moved row's name becomes the
    // target's last path component) and deletes rows, all in one transaction. Throws DBError and
    // then has changed nothing.
    void apply(const std::vector<ThumbnailPlan::Move>& moves, const std::vector<std::string>& deletes);

    // Writes the rows in one transaction, replacing rows of the same paths. Throws DBError and
    // then has written nothing.
    void insert(const std::vector<NewThumbnail>& rows);

    // The image of `path`, or absent when there is no row (or an empty one). Throws DBError.
    std::optional<QByteArray> data(const Guard& held, const std::string& path);

private:
    // Runs `writes` inside BEGIN IMMEDIATE … COMMIT under the lock, rolling back on any error,
    // then returns freed pages to the file system.
    template <typename Writes>
    void writeTransaction(Writes&& writes);

    std::string m_path;
    std::mutex m_mutex;
    Connection m_connection;
};
