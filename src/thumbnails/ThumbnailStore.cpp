/*
 * Keeps one drive's thumbnails in an SQLite table with a row per path. The constructor makes the
 * folder, opens the connection and runs the creation script. After that, reads go through a held
 * Guard, and writes go through writeTransaction, which takes the Guard itself. The lock is not
 * re-entrant, so a caller holding a Guard must release it before listing or writing rows.
 */
#include "thumbnails/ThumbnailStore.h"

#include "catalog/Database.h"
#include "thumbnails/PathComponents.h"

#include <cstring>
#include <filesystem>
#include <system_error>

// Any edit that changes the script's length stops the build here until the count is changed too.
static_assert(std::char_traits<char>::length(ThumbnailStore::creationScript) == 248);

namespace {

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/a/b.thumbs" gives "/a", "/b.thumbs" gives "/", and a bare "b.thumbs" gives an empty
    // string, for which no folder is made.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The connection is made only after the folder exists.
const std::string& withParentFolder(const std::string& path)
{
    const std::string folder = parentFolder(path);
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder), error);
        if (error)
            throw FileSystemError("Could not create the folder " + folder + ": " + error.message());
    }
    return path;
}

} // namespace

// m_path must stay declared before m_connection, whose initializer reads it.
ThumbnailStore::ThumbnailStore(std::string path) : m_path(std::move(path)), m_connection(withParentFolder(m_path))
{
    m_connection.exec(creationScript);
}

void ThumbnailStore::forEachRow(const std::function<void(const RowView&)>& onRow)
{
    Guard held(*this);
    m_connection.query("SELECT path, name, size, mtime, px FROM thumbs", {}, [&](const Row& row) {
        onRow(RowView{row.textView(0), row.textView(1), row.int64(2), row.real(3), int(row.int64(4))});
    });
}

std::map<std::string, ThumbnailStore::Stored> ThumbnailStore::all()
{
    std::map<std::string, Stored> rows;
    forEachRow([&](const RowView& row) {
        // The views end with the callback, so the texts are copied; try_emplace leaves an earlier
        // row of the same path untouched.
        const auto [at, added] = rows.try_emplace(std::string(row.path));
        if (added)
            at->second = Stored{std::string(row.name), row.size, row.mtime, row.px};
    });
    return rows;
}

template <typename Writes>
void ThumbnailStore::writeTransaction(Writes&& writes)
{
    Guard held(*this);
    // Takes SQLite's write lock at once. It stands outside the try because a failed BEGIN leaves
    // nothing to roll back.
    m_connection.exec("BEGIN IMMEDIATE");
    try {
        writes();
        m_connection.exec("COMMIT");
    } catch (...) {
        try {
            m_connection.exec("ROLLBACK");
        } catch (const DBError&) {
            // The first error is the one to report.
        }
        throw;
    }
    m_connection.exec("PRAGMA incremental_vacuum;");
}

void ThumbnailStore::apply(const std::vector<ThumbnailPlan::Move>& moves, const std::vector<std::string>& deletes)
{
    if (moves.empty() && deletes.empty())
        return;
    writeTransaction([&] {
        for (const ThumbnailPlan::Move& move : moves) {
            // Dropping the target first would drop the row itself.
            if (move.from == move.to)
                continue;
            // The path is the primary key, so the UPDATE would fail on a target that is still
            // occupied.
            m_connection.run("DELETE FROM thumbs WHERE path=?", {move.to});
            m_connection.run("UPDATE thumbs SET path=?, name=? WHERE path=?",
                             {move.to, lastPathComponent(move.to), move.from});
        }
        for (const std::string& path : deletes)
            m_connection.run("DELETE FROM thumbs WHERE path=?", {path});
    });
}

void ThumbnailStore::insert(const std::vector<NewThumbnail>& rows)
{
    if (rows.empty())
        return;
    writeTransaction([&] {
        for (const NewThumbnail& row : rows) {
            m_connection.run(
                "INSERT OR REPLACE INTO thumbs(path, name, size, mtime, px, data) VALUES(?,?,?,?,?,?)",
                {row.file.path, row.file.name, row.file.size, row.file.mtime, row.px, SQLValue::blob(row.heic)});
        }
    });
}

std::optional<QByteArray> ThumbnailStore::data(const Guard& held, const std::string& path)
{
    // Another store's guard locks a different mutex and would leave this connection unprotected.
    if (held.m_store != this)
        throw std::logic_error("ThumbnailStore::data needs this store's own lock");
    std::optional<QByteArray> first;
    bool hadRow = false;
    m_connection.query("SELECT data FROM thumbs WHERE path=?", {path}, [&](const Row& row) {
        // Tracked apart from `first`, so that an empty first image still ends the search.
        if (hadRow)
            return;
        hadRow = true;
        QByteArray bytes = row.blob(0);
        if (!bytes.isEmpty())
            first = std::move(bytes);
    });
    return first;
}
