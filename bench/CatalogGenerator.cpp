/*
 * Fills a new SQLite catalog with made-up drives, folders and files, all drawn from one seed.
 * generateCatalog lets Database create the drive rows, then opens its own connection and has
 * fillDrive grow each index out of projects, small trees that a kind and a seed describe. The
 * project generators write through a TreeWriter, which holds the row limit and adds up folder
 * totals; all TreeWriters share one RowWriter, which hands out ids and batches transactions.
 * Drives take copies from a library that earlier ones filled, so their order matters. Totals must
 * be rolled up before a drive's row is updated.
 */
#include "CatalogGenerator.h"

#include "catalog/Database.h"
#include "volumes/MountedVolume.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>

namespace {

// SplitMix64: small, fast and the same everywhere, where the standard distributions are not.
class Random {
public:
    // The seed becomes the state as it stands. Equal seeds give equal sequences, which is what
    // lets a project be made a second time from its seed.
    explicit Random(uint64_t seed)
        : m_state(seed)
    {
    }
    uint64_t next()
    {
        // The state moves by a fixed odd step and wraps at 64 bits, so it passes through all
        // 64-bit values before it repeats. The shifts and multiplications below scramble a copy
        // and leave the state alone.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to the power
    // of -53. The result is at least 0 and stays below 1.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // As unit() stays below 1, a p of 0 never succeeds and a p of 1 always does. One number is
    // drawn either way.
    bool chance(double p) { return unit() < p; }
    // Returns a reference into the array, so the array must outlive its use. N must be at least 1,
    // because the index is a remainder by N.
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items)
    {
        return items[next() % N];
    }

private:
    // Each draw changes this, so adding or removing a draw in a generator alters everything the
    // same Random yields afterwards.
    uint64_t m_state;
};

// These units count in steps of 1024. They are 64 bits wide because sizes such as 4 * GB do not
// fit into 32 bits.
constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * KB;
constexpr int64_t GB = 1024 * MB;

// A file type as the scanner records it: the stored identifier is the MIME name, the kind text
// the type's description with its first letter in upper case.
struct FileType {
    const char* extension;
    // May be null, in which case RowWriter stores NULL for the identifier.
    const char* uti;
    const char* kind;
    // Bytes. Both bounds are inclusive, and sizeOf draws between them.
    int64_t minSize;
    int64_t maxSize;
};

const FileType jpeg{"JPG", "image/jpeg", "JPEG image", 2 * MB, 14 * MB};
// Shares identifier and kind text with jpeg; the lower-case extension and the smaller sizes are
// what set exported pictures and album covers apart from camera files.
const FileType jpegExport{"jpg", "image/jpeg", "JPEG image", 300 * KB, 4 * MB};
const FileType nef{"NEF", "image/x-nikon-nef", "Nikon NEF raw image", 18 * MB, 48 * MB};
const FileType cr2{"CR2", "image/x-canon-cr2", "Canon CR2 raw image", 20 * MB, 35 * MB};
const FileType cr3{"CR3", "image/x-canon-cr3", "Canon CR3 raw image", 22 * MB, 45 * MB};
const FileType arw{"ARW", "image/x-sony-arw", "Sony ARW raw image", 20 * MB, 62 * MB};
const FileType raf{"RAF", "image/x-fuji-raf", "Fuji RAF raw image", 25 * MB, 55 * MB};
const FileType dng{"DNG", "image/x-adobe-dng", "Adobe DNG negative", 15 * MB, 80 * MB};
const FileType heic{"HEIC", "image/heif", "HEIF image", 1 * MB, 5 * MB};
const FileType png{"png", "image/png", "PNG image", 40 * KB, 8 * MB};
const FileType psd{"psd", "image/vnd.adobe.photoshop", "Photoshop image", 20 * MB, 900 * MB};
const FileType mp4{"MP4", "video/mp4", "MPEG-4 video", 60 * MB, 4 * GB};
const FileType mov{"MOV", "video/quicktime", "QuickTime video", 20 * MB, 3 * GB};
const FileType r3d{"R3D", "dyn.ext.r3d", "R3D file", 4 * GB - 64 * MB, 4 * GB};
const FileType rmd{"RMD", "dyn.ext.rmd", "RMD file", 2 * KB, 24 * KB};
const FileType thm{"THM", "dyn.ext.thm", "THM file", 8 * KB, 40 * KB};
const FileType lrv{"LRV", "dyn.ext.lrv", "LRV file", 5 * MB, 200 * MB};
const FileType xml{"XML", "application/xml", "XML document", 1 * KB, 8 * KB};
const FileType pdf{"pdf", "application/pdf", "PDF document", 30 * KB, 25 * MB};
const FileType docx{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                    "Word 2007 document", 15 * KB, 4 * MB};
const FileType xlsx{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                    "Excel 2007 spreadsheet", 10 * KB, 6 * MB};
const FileType pptx{"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation",
                    "PowerPoint 2007 presentation", 200 * KB, 60 * MB};
const FileType txt{"txt", "text/plain", "Plain text document", 100, 40 * KB};
const FileType markdown{"md", "text/markdown", "Markdown document", 200, 30 * KB};
const FileType zip{"zip", "application/zip", "Zip archive", 100 * KB, 2 * GB};
const FileType mp3{"mp3", "audio/mpeg", "MP3 audio", 3 * MB, 14 * MB};
const FileType flac{"flac", "audio/flac", "FLAC audio", 18 * MB, 60 * MB};
const FileType m4a{"m4a", "audio/mp4", "MPEG-4 audio", 3 * MB, 12 * MB};
const FileType wav{"wav", "audio/x-wav", "WAV audio", 20 * MB, 200 * MB};
const FileType javascript{"js", "application/javascript", "JavaScript program", 200, 300 * KB};
const FileType json{"json", "application/json", "JSON document", 100, 20 * KB};
// A name without an extension gets no identifier.
const FileType plain{"", nullptr, "Document", 500, 20 * KB};

// Stored for every folder row below the root; TreeWriter::root gives the root a volume identifier
// and kind instead.
const char* const folderUti = "inode/directory";
const char* const folderKind = "Folder";

// Fills up with zeros on the left: padded(7, 3) gives "007". A number that is already wider stays
// whole, so padded(12345, 4) gives "12345".
std::string padded(int64_t number, int width)
{
    std::string digits = std::to_string(number);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

// A type with an empty extension leaves the name as it is, without a trailing dot.
std::string withExtension(std::string name, const FileType& type)
{
    if (*type.extension) {
        name += '.';
        name += type.extension;
    }
    return name;
}

// "YYYY-MM-DD" and the year of a date.
std::string dayText(double date)
{
    // The fraction of a second is cut off, and the conversion is in UTC, so the text does not
    // depend on the time zone of the machine. tm_year counts from 1900 and tm_mon from 0, hence
    // the two corrections below.
    const std::time_t t = std::time_t(date);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return std::to_string(tm.tm_year + 1900) + "-" + padded(tm.tm_mon + 1, 2) + "-" + padded(tm.tm_mday, 2);
}

// Writes entry rows with consecutive ids through one cached statement, in large transactions.
class RowWriter {
public:
    // Keeps a reference to the connection, which must outlive the writer. A transaction size below
    // 1 counts as 1, a commit after each row. No row with an id from firstId upwards may exist
    // yet.
    RowWriter(Connection& connection, int64_t rowsPerTransaction, int64_t firstId)
        : m_conn(connection)
        , m_rowsPerTransaction(std::max<int64_t>(rowsPerTransaction, 1))
        , m_nextId(firstId)
    {
        m_insert = m_conn.prepare("INSERT INTO entries(id, drive_id, snapshot, parent_id, name, is_dir, size, item_count,"
                                  " created, modified, uti, kind_desc) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
        m_update = m_conn.prepare("UPDATE entries SET size=?, item_count=? WHERE id=?");
        // From here on a transaction is open until finish(), and step() renews it. Other
        // statements on the same connection, such as the update of a drive's row, become part of
        // it.
        m_conn.exec("BEGIN");
    }

    // Writes one entry and returns its id. A parentId of 0 marks a root. The item count starts at
    // 0 and the one date serves as both created and modified; updateFolder later replaces the size
    // and count of folders that hold something.
    int64_t insert(int64_t driveId, int64_t snapshot, int64_t parentId, std::string_view name, bool isDir, int64_t size,
                   double date, const char* uti, const char* kind)
    {
        const int64_t id = m_nextId++;
        sqlite3_bind_int64(m_insert, 1, id);
        sqlite3_bind_int64(m_insert, 2, driveId);
        sqlite3_bind_int64(m_insert, 3, snapshot);
        // Ids start at 1, so 0 is free to mean that there is no parent, which the table holds as
        // NULL.
        if (parentId > 0)
            sqlite3_bind_int64(m_insert, 4, parentId);
        else
            sqlite3_bind_null(m_insert, 4);
        // The length is passed because a string_view need not end in a zero byte. SQLite takes its
        // own copy, since the name is often a temporary that is gone while the statement still
        // holds the binding.
        sqlite3_bind_text(m_insert, 5, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_insert, 6, isDir ? 1 : 0);
        sqlite3_bind_int64(m_insert, 7, size);
        sqlite3_bind_int64(m_insert, 8, 0);
        sqlite3_bind_double(m_insert, 9, date);
        sqlite3_bind_double(m_insert, 10, date);
        // Identifier and kind are string literals that live as long as the program, so SQLite may
        // keep the bare pointers.
        if (uti)
            sqlite3_bind_text(m_insert, 11, uti, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(m_insert, 11);
        sqlite3_bind_text(m_insert, 12, kind, -1, SQLITE_STATIC);
        step(m_insert);
        return id;
    }

    // Goes through step() as well, so an update counts towards the transaction size just as an
    // insert does.
    void updateFolder(int64_t id, int64_t size, int64_t itemCount)
    {
        sqlite3_bind_int64(m_update, 1, size);
        sqlite3_bind_int64(m_update, 2, itemCount);
        sqlite3_bind_int64(m_update, 3, id);
        step(m_update);
    }

    // Commits the rows since the last full batch. step() leaves a transaction open even when a
    // batch has just ended, so there is one to commit here, if perhaps an empty one.
    void finish() { m_conn.exec("COMMIT"); }

private:
    void step(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        // Reset comes before the check so that the statement can be bound again on the next call.
        // The error message of the failed step survives the reset and can still be read below.
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DBError(sqlite3_errmsg(m_conn.handle()));
        // With a limit of 1000, the 1000th statement ends the batch and the next one falls into a
        // new transaction.
        if (++m_rowsInTransaction >= m_rowsPerTransaction) {
            m_conn.exec("COMMIT; BEGIN");
            m_rowsInTransaction = 0;
        }
    }

    Connection& m_conn;
    int64_t m_rowsPerTransaction;
    int64_t m_nextId;
    int64_t m_rowsInTransaction = 0;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_update = nullptr;
};

// One index of one drive, written as a scan writes it: rows in walk order, parents first, then
// every folder's rolled-up size and file count. Holds at most `capacity` rows; once full, every
// further folder or file is dropped, so a generator may simply run on.
class TreeWriter {
public:
    // Stands for a folder that was not written. Passing it on as a parent is allowed and drops the
    // child too, so generators can nest calls without checking each result.
    static constexpr int dropped = -1;

    // Writes nothing by itself. root() has to come first, because folder handles are positions in
    // m_folders and the root must take position 0.
    TreeWriter(RowWriter& rows, int64_t driveId, int64_t snapshot, int64_t capacity)
        : m_rows(rows)
        , m_driveId(driveId)
        , m_snapshot(snapshot)
        , m_capacity(capacity)
    {
    }

    // Rows are not taken back, so once this is true it stays true. The loops of the generators
    // test it to stop early; the writing methods test it again for themselves.
    bool full() const { return m_written >= m_capacity; }

    // Returns the handle 0, or dropped when the capacity is 0. The volume's own row counts towards
    // the capacity like any other.
    int root(const std::string& volumeName, double date)
    {
        if (full())
            return dropped;
        ++m_written;
        m_folders.push_back({m_rows.insert(m_driveId, m_snapshot, 0, volumeName, true, 0, date, "public.volume", "Volume"),
                             dropped, 0, 0});
        return 0;
    }

    // Returns a handle, the position in m_folders, and not the row id; folderId() translates. The
    // new folder always stands behind its parent in the vector, which finish() relies on.
    int folder(int parent, std::string_view name, double date)
    {
        if (parent == dropped || full())
            return dropped;
        ++m_written;
        m_folders.push_back(
            {m_rows.insert(m_driveId, m_snapshot, m_folders[parent].id, name, true, 0, date, folderUti, folderKind),
             parent, 0, 0});
        return int(m_folders.size() - 1);
    }

    // Books size and count on the direct parent alone. The folders above learn of the file in
    // finish(), which keeps this cheap in deep trees.
    void file(int parent, std::string_view name, const FileType& type, int64_t size, double date)
    {
        if (parent == dropped || full())
            return;
        ++m_written;
        ++m_files;
        m_rows.insert(m_driveId, m_snapshot, m_folders[parent].id, name, false, size, date, type.uti, type.kind);
        m_folders[parent].size += size;
        m_folders[parent].count += 1;
    }

    // Rolls sizes and counts up to the root and writes them to the folder rows, as the scan's
    // final transaction does.
    void finish()
    {
        // Runs backwards, so a folder has received everything from its children before it passes
        // its sum on. With root 0, A 1 and B 2, a file of 5 bytes in B reaches A at i = 2 and the
        // root at i = 1. The loop ends before the root, which has no parent. A second call would
        // add the sums again.
        for (std::size_t i = m_folders.size(); i-- > 1;) {
            Folder& parent = m_folders[std::size_t(m_folders[i].parent)];
            parent.size += m_folders[i].size;
            parent.count += m_folders[i].count;
        }
        for (const Folder& f : m_folders) {
            // A folder with neither files nor bytes already has the zeros from its insert and
            // needs no update.
            if (f.size != 0 || f.count != 0)
                m_rows.updateFolder(f.id, f.size, f.count);
        }
    }

    int64_t rows() const { return m_written; }
    int64_t files() const { return m_files; }
    // Leaves out the root, so rows() is files() plus folders() plus one as soon as a root exists.
    int64_t folders() const { return m_folders.empty() ? 0 : int64_t(m_folders.size()) - 1; }
    int64_t rootId() const { return m_folders.empty() ? 0 : m_folders.front().id; }
    // Takes a handle of a folder that was written; dropped is not a valid argument.
    int64_t folderId(int folder) const { return m_folders[std::size_t(folder)].id; }
    // Covers the whole tree only after finish(); before that it is the size of the files directly
    // in the root.
    int64_t totalSize() const { return m_folders.empty() ? 0 : m_folders.front().size; }

private:
    struct Folder {
        int64_t id;
        // Position in m_folders, smaller than the folder's own; dropped for the root.
        int parent;
        int64_t size;
        // Counts files, not subfolders: first the direct ones, after finish() those of the whole
        // subtree.
        int64_t count;
    };

    RowWriter& m_rows;
    int64_t m_driveId;
    int64_t m_snapshot;
    int64_t m_capacity;
    int64_t m_written = 0;
    int64_t m_files = 0;
    std::vector<Folder> m_folders;
};

// --- projects: the units a drive is filled with, each made from its own seed alone, so a copy
// on another drive is the same tree with the same names, sizes and dates ---

enum class ProjectKind { photos, video, documents, music, software };

// Small enough to be kept in the library in place of a tree. Making a Random from the seed and
// running head() and then the generator of the kind gives the same project again, cut short only
// if the writer fills up.
struct Project {
    ProjectKind kind;
    uint64_t seed;
};

const std::array<std::string_view, 16> events{"Wedding", "Holiday", "Birthday", "Concert", "Portraits", "Landscapes",
                                             "Street", "Family", "Product Shoot", "Hiking", "Christmas",
                                             "Graduation", "Road Trip", "City Walk", "Studio", "Festival"};
const std::array<std::string_view, 12> places{"Lisbon", "Iceland", "Berlin", "Tokyo", "Alps", "Coast",
                                             "Norway", "Rome", "Kyoto", "Paris", "Scotland", "Patagonia"};
const std::array<std::string_view, 8> topics{"Clients", "Taxes", "Work", "School", "Personal", "Scans", "Contracts",
                                            "Household"};
const std::array<std::string_view, 12> artists{"The Lanterns", "Mira Holt", "Northbound", "Glass Harbor",
                                              "Eli Varga", "Paper Kites Club", "Sundial", "Low Orbit",
                                              "Ada Brenner", "Copper Field", "Night Trains", "Juniper"};
const std::array<std::string_view, 12> words{"Blue", "Silent", "Golden", "River", "Echoes", "Summer", "Lights",
                                            "Paper", "Winter", "Signals", "Home", "Afterglow"};
const std::array<std::string_view, 24> packages{"react", "lodash", "express", "chalk", "debug", "ms", "semver",
                                               "commander", "glob", "minimatch", "yargs", "uuid", "axios",
                                               "moment", "async", "rimraf", "mkdirp", "inherits", "once", "wrappy",
                                               "tslib", "qs", "bluebird", "colors"};

// 2012-01-01 to 2024-06-01.
double projectDate(Random& r)
{
    // Whole seconds since 1970, both ends included.
    return double(r.between(1325376000, 1717200000));
}

// The top folder for a kind. These names match the ones fillDrive creates up front, so projects
// land in those folders and no second set appears.
std::string category(ProjectKind kind)
{
    switch (kind) {
    case ProjectKind::photos: return "Photos";
    case ProjectKind::video: return "Video";
    case ProjectKind::documents: return "Documents";
    case ProjectKind::music: return "Music";
    case ProjectKind::software: return "Projects";
    }
    return "Other";
}

// The folder a project lives in below its category (a year, an artist, a topic), and its own name.
struct ProjectHead {
    // Empty when the project sits directly in its category folder, as software does.
    std::string group;
    std::string name;
    double date;
};

// Must be the first to draw from the project's generator, because the project's content continues
// from the state this leaves behind. An extra draw here would change what every project contains.
ProjectHead head(const Project& p, Random& r)
{
    const double date = projectDate(r);
    const std::string day = dayText(date);
    // The first four characters of the day text are the year.
    const std::string year = day.substr(0, 4);
    switch (p.kind) {
    case ProjectKind::photos:
        return {year, day + " " + std::string(r.pick(events)) + " " + std::string(r.pick(places)), date};
    case ProjectKind::video: return {year, day + " " + std::string(r.pick(events)) + " Shoot", date};
    case ProjectKind::documents:
        return {std::string(r.pick(topics)), std::string(r.pick(words)) + " " + year, date};
    case ProjectKind::music:
        return {std::string(r.pick(artists)), std::string(r.pick(words)) + " " + std::string(r.pick(words)) + " (" +
                                                  year + ")",
                date};
    case ProjectKind::software: return {"", std::string(r.pick(words)) + "-app-" + padded(int64_t(r.between(1, 99)), 2), date};
    }
    return {"", "Untitled", date};
}

int64_t sizeOf(const FileType& type, Random& r)
{
    return r.between(type.minSize, type.maxSize);
}

// A camera card copied into a shoot folder: numbered names that wrap at 9999, often a RAW and a
// JPEG of every frame, sometimes thousands of frames in one folder.
void photoShoot(TreeWriter& w, int folder, Random& r, double date)
{
    struct Camera {
        const char* prefix;
        int digits;
        const FileType* raw;
        bool shootsJpeg;
    };
    static const std::array<Camera, 7> cameras{{{"IMG_", 4, &cr2, true},
                                                {"IMG_", 4, &cr3, true},
                                                {"DSC_", 4, &nef, true},
                                                {"DSC0", 4, &arw, true},
                                                {"DSCF", 4, &raf, true},
                                                {"DJI_", 4, &dng, true},
                                                {"IMG_", 4, &heic, false}}};
    const Camera& camera = r.pick(cameras);
    // About one shoot in twelve is a huge one. Even 9000 frames are fewer than the 9999 numbers
    // available, so a wrapped number does not meet its own start again within a shoot.
    const int64_t frames = r.chance(0.08) ? r.between(1500, 9000) : r.between(15, 600);
    const bool jpg = camera.shootsJpeg && r.chance(0.6);
    // Separate folders make sense only when both formats are there. Otherwise both handles below
    // name the shoot folder itself and the pairs lie side by side.
    const bool split = jpg && r.chance(0.4);
    const int rawFolder = split ? w.folder(folder, "RAW", date) : folder;
    const int jpgFolder = split ? w.folder(folder, "JPG", date) : folder;
    int64_t number = r.between(1, 9999);
    for (int64_t i = 0; i < frames && !w.full(); ++i) {
        const std::string stem = camera.prefix + padded(number, camera.digits);
        // The date moves on with each frame, so dates rise with the frames even where the numbers
        // wrap. The exports below are dated one day after the last frame.
        date += double(r.between(1, 40));
        w.file(rawFolder, withExtension(stem, *camera.raw), *camera.raw, sizeOf(*camera.raw, r), date);
        if (jpg)
            w.file(jpgFolder, withExtension(stem, jpeg), jpeg, sizeOf(jpeg, r), date);
        // Goes from 9999 to 1, leaving out 0, so the name keeps its four digits.
        number = number == 9999 ? 1 : number + 1;
    }
    if (r.chance(0.3)) {
        const int exports = w.folder(folder, "Exports", date);
        const int64_t count = std::max<int64_t>(frames / 10, 1);
        for (int64_t i = 1; i <= count && !w.full(); ++i)
            w.file(exports, withExtension("Export-" + padded(i, 3), jpegExport), jpegExport, sizeOf(jpegExport, r), date + 86400);
    }
}

// Picks one of four card layouts with equal chance. The count is the number of clips, and a clip
// may write several files, so a full writer can cut a clip off between them.
void videoShoot(TreeWriter& w, int folder, Random& r, double date)
{
    const int64_t style = r.between(0, 3);
    if (style == 0) { // Sony card layout
        // The inner call runs first and its handle becomes the parent of the outer one. If the
        // inner folder is dropped, the outer one is dropped with it.
        const int m4root = w.folder(w.folder(folder, "PRIVATE", date), "M4ROOT", date);
        const int clips = w.folder(m4root, "CLIP", date);
        const int thumbs = w.folder(m4root, "THMBNL", date);
        const int64_t count = r.between(3, 250);
        for (int64_t i = 1; i <= count && !w.full(); ++i) {
            // The first clip gives C0001.MP4 and C0001M01.XML in one folder and C0001T01.JPG in
            // the other.
            const std::string stem = "C" + padded(i, 4);
            date += double(r.between(30, 900));
            w.file(clips, withExtension(stem, mp4), mp4, sizeOf(mp4, r), date);
            w.file(clips, withExtension(stem + "M01", xml), xml, sizeOf(xml, r), date);
            w.file(thumbs, withExtension(stem + "T01", jpeg), jpeg, r.between(20 * KB, 80 * KB), date);
        }
    } else if (style == 1) { // RED magazine: a folder per clip holding 4 GB parts
        const char camera = char('A' + r.between(0, 2));
        // Reel and stamp are drawn once and shared by the whole magazine. Reel A007 with stamp
        // 0412KQ gives the folder A007_0412KQ.RDM, the clip folder A007_C001_0412KQ.RDC and in it
        // the part A007_C001_0412KQ_001.R3D.
        const std::string reel = std::string(1, camera) + padded(r.between(1, 120), 3);
        const std::string stamp = padded(r.between(101, 1231), 4) + char('A' + r.between(0, 25)) + char('A' + r.between(0, 25));
        const int magazine = w.folder(folder, reel + "_" + stamp + ".RDM", date);
        const int64_t count = r.between(3, 80);
        for (int64_t c = 1; c <= count && !w.full(); ++c) {
            const std::string clip = reel + "_C" + padded(c, 3) + "_" + stamp;
            date += double(r.between(60, 1800));
            const int clipFolder = w.folder(magazine, clip + ".RDC", date);
            const int64_t parts = r.between(1, 6);
            for (int64_t p = 1; p <= parts; ++p) {
                // A recording is split when a part is full, so all parts but the last have the
                // same size, just under 4 GB. A clip of a single part takes the random size.
                const int64_t size = p < parts ? 4 * GB - 4 * MB : r.between(200 * MB, 4 * GB - 4 * MB);
                w.file(clipFolder, withExtension(clip + "_" + padded(p, 3), r3d), r3d, size, date);
            }
            w.file(clipFolder, withExtension(clip, rmd), rmd, sizeOf(rmd, r), date);
        }
    } else if (style == 2) { // GoPro
        const int card = w.folder(w.folder(folder, "DCIM", date), "100GOPRO", date);
        const int64_t count = r.between(5, 200);
        for (int64_t i = 1; i <= count && !w.full(); ++i) {
            // The same number ties the three files of a clip together: GX010001.MP4, GX010001.THM
            // and GL010001.LRV.
            const std::string number = padded(i, 4);
            date += double(r.between(30, 600));
            w.file(card, withExtension("GX01" + number, mp4), mp4, sizeOf(mp4, r), date);
            w.file(card, withExtension("GX01" + number, thm), thm, sizeOf(thm, r), date);
            w.file(card, withExtension("GL01" + number, lrv), lrv, sizeOf(lrv, r), date);
        }
    } else { // a stills camera's movies
        const int card = w.folder(w.folder(folder, "DCIM", date), "100CANON", date);
        int64_t number = r.between(1, 9999);
        const int64_t count = r.between(5, 300);
        for (int64_t i = 0; i < count && !w.full(); ++i) {
            date += double(r.between(30, 600));
            w.file(card, withExtension("MVI_" + padded(number, 4), mov), mov, sizeOf(mov, r), date);
            number = number == 9999 ? 1 : number + 1;
        }
    }
}

// Adds up to `count` files to one folder, each of a pattern that pairs a name with its fitting
// type. Every file is dated on its own, up to 300 days after the project's date.
void documentFiles(TreeWriter& w, int folder, Random& r, double date, int64_t count)
{
    struct Pattern {
        const char* stem;
        const FileType* type;
    };
    static const std::array<Pattern, 12> patterns{{{"Invoice ", &pdf},
                                                   {"Contract ", &docx},
                                                   {"Report ", &pdf},
                                                   {"Budget ", &xlsx},
                                                   {"Notes ", &txt},
                                                   {"Scan ", &pdf},
                                                   {"Presentation ", &pptx},
                                                   {"Screenshot ", &png},
                                                   {"Archive ", &zip},
                                                   {"Draft ", &docx},
                                                   {"README ", &markdown},
                                                   {"Mockup ", &psd}}};
    for (int64_t i = 0; i < count && !w.full(); ++i) {
        const Pattern& p = r.pick(patterns);
        w.file(folder, withExtension(p.stem + std::to_string(r.between(1, 60)), *p.type), *p.type, sizeOf(*p.type, r),
               date + double(r.between(0, 86400 * 300)));
    }
}

// Recursion ends at depth 5 or when the writer is full. The project folder itself is depth 0.
void documentTree(TreeWriter& w, int folder, Random& r, double date, int depth)
{
    documentFiles(w, folder, r, date, r.between(0, 25));
    // The upper limit shrinks on the way down: 4 at depths 0 and 1, 3 at depths 2 and 3, 2 at
    // depth 4. As 0 can be drawn anywhere, many branches end sooner.
    const int64_t subfolders = depth < 5 ? r.between(0, 4 - depth / 2) : 0;
    for (int64_t i = 0; i < subfolders && !w.full(); ++i) {
        const std::string name = std::string(r.pick(words)) + " " + std::string(r.pick(topics));
        documentTree(w, w.folder(folder, name, date), r, date, depth + 1);
    }
}

void documents(TreeWriter& w, int folder, Random& r, double date)
{
    documentTree(w, folder, r, date, 0);
    // An old backup copied into itself again and again: a chain of folders many levels deep.
    if (r.chance(0.15)) {
        int level = w.folder(folder, "Old Backup", date);
        const int64_t depth = r.between(20, 120);
        for (int64_t i = 0; i < depth && !w.full(); ++i) {
            documentFiles(w, level, r, date, r.between(0, 3));
            // Each round goes one level deeper and the two names take turns, beginning with
            // "Backup" under the first "Old Backup". Files are written before the descent, so the
            // deepest folder stays empty.
            level = w.folder(level, i % 2 ? "Old Backup" : "Backup", date);
        }
    }
}

// One format is drawn for the whole album, and the track numbers at the front keep the titles
// distinct even when the same words come up twice.
void album(TreeWriter& w, int folder, Random& r, double date)
{
    static const std::array<const FileType*, 4> formats{&mp3, &flac, &m4a, &wav};
    const FileType& format = *r.pick(formats);
    const int64_t tracks = r.between(6, 18);
    for (int64_t t = 1; t <= tracks && !w.full(); ++t) {
        const std::string title = padded(t, 2) + " " + std::string(r.pick(words)) + " " + std::string(r.pick(words));
        w.file(folder, withExtension(title, format), format, sizeOf(format, r), date);
    }
    if (r.chance(0.5))
        w.file(folder, "cover.jpg", jpegExport, r.between(100 * KB, 2 * MB), date);
}

// Writes one installed package of 5 to 17 rows: four fixed files, the lib folder and up to 12
// sources. software() calls it for both the flat and the nested packages.
void package(TreeWriter& w, int folder, Random& r, double date)
{
    w.file(folder, "package.json", json, sizeOf(json, r), date);
    w.file(folder, "index.js", javascript, sizeOf(javascript, r), date);
    w.file(folder, "README.md", markdown, sizeOf(markdown, r), date);
    w.file(folder, "LICENSE", plain, sizeOf(plain, r), date);
    const int lib = w.folder(folder, "lib", date);
    const int64_t sources = r.between(0, 12);
    for (int64_t i = 0; i < sources && !w.full(); ++i)
        w.file(lib, std::string(r.pick(words)) + std::to_string(i) + ".js", javascript, sizeOf(javascript, r), date);
}

// A source tree with its installed packages: many tiny files, and packages nested in packages.
void software(TreeWriter& w, int folder, Random& r, double date)
{
    w.file(folder, "package.json", json, sizeOf(json, r), date);
    w.file(folder, "README.md", markdown, sizeOf(markdown, r), date);
    const int src = w.folder(folder, "src", date);
    const int64_t sources = r.between(5, 80);
    for (int64_t i = 0; i < sources && !w.full(); ++i)
        w.file(src, std::string(r.pick(words)) + padded(i, 2) + ".js", javascript, sizeOf(javascript, r), date);
    const int modules = w.folder(folder, "node_modules", date);
    const int64_t count = r.between(20, 300);
    for (int64_t i = 0; i < count && !w.full(); ++i) {
        // Appended piece by piece: GCC 12 takes a literal put before a temporary string for an
        // overlapping copy (-Wrestrict) in optimised builds.
        std::string name(r.pick(packages));
        if (i >= int64_t(packages.size()))
            name.append(1, '-').append(std::to_string(i));
        package(w, w.folder(modules, name, date), r, date);
    }
    // Old package managers nested every dependency inside its dependent.
    int level = modules;
    const int64_t depth = r.between(5, 60);
    // Each round adds two levels, a package and the node_modules folder inside it, so 60 rounds
    // reach 120 levels below the first node_modules. The last of these folders stays empty.
    for (int64_t d = 0; d < depth && !w.full(); ++d) {
        const int pkg = w.folder(level, std::string(r.pick(packages)), date);
        package(w, pkg, r, date);
        level = w.folder(pkg, "node_modules", date);
    }
}

// What a later backup needs: the project to make again and the volume it was first placed on,
// which names the folder under Backups.
struct PlacedProject {
    Project project;
    std::string volumeName;
};

// One draw against rising limits gives 42 % photos, 16 % video, 20 % documents, 14 % music and 8 %
// software. A draw of 0.60, for example, passes the first two limits and gives documents.
ProjectKind chooseKind(Random& r)
{
    const double x = r.unit();
    if (x < 0.42)
        return ProjectKind::photos;
    if (x < 0.58)
        return ProjectKind::video;
    if (x < 0.78)
        return ProjectKind::documents;
    if (x < 0.92)
        return ProjectKind::music;
    return ProjectKind::software;
}

// One folder of `count` files of every kind, side by side, as a camera dump or a download folder
// grows: names of several patterns in both cases, sizes across the types' ranges, dates over years.
int bigFolder(TreeWriter& w, int root, Random& r, int64_t count)
{
    static const std::array<const FileType*, 12> types{&jpeg, &nef, &heic, &png, &mp4, &mov, &pdf,
                                                       &docx, &txt, &mp3, &zip, &plain};
    static const std::array<std::string_view, 6> stems{"IMG_", "img_", "DSC", "Scan ", "zebra-", "Report "};
    const int folder = w.folder(root, "Everything", projectDate(r));
    for (int64_t i = 0; i < count && !w.full(); ++i) {
        const FileType& type = *types[r.next() % types.size()];
        std::string name(stems[r.next() % stems.size()]);
        name += padded(r.between(0, 999999), 6);
        name += '-';
        // The running index at the end keeps every name in the folder different, whatever the
        // random parts are, as in img_004211-17.pdf.
        name += std::to_string(i);
        w.file(folder, withExtension(name, type), type, sizeOf(type, r), projectDate(r));
    }
    return folder;
}

// Fills one index of a drive until the writer is full. Only the current index adds its
// projects to `library`, from which later drives take their backups.
void fillDrive(TreeWriter& w, uint64_t seed, const std::string& volumeName, double copiedShare,
               std::vector<PlacedProject>& library, bool addToLibrary, int64_t bigFolderFiles = 0,
               std::optional<int64_t>* bigFolderId = nullptr)
{
    // Decides the order and kinds of the projects on this drive; what is inside a project comes
    // from the project's own seed.
    Random r(seed);
    const double formatted = projectDate(r);
    const int root = w.root(volumeName, formatted);
    // Remembers the handle for each parent and name, so a folder that many projects share, such as
    // a year, is written once.
    std::map<std::pair<int, std::string>, int> folders;
    const auto child = [&](int parent, const std::string& name) {
        // A project without a group goes straight into the folder it was asked to be placed under.
        if (name.empty())
            return parent;
        // The map holds dropped until the folder is written. If the writer is full, that value
        // stays, which is right because no later call could write the folder either.
        auto [it, added] = folders.try_emplace({parent, name}, TreeWriter::dropped);
        if (added)
            it->second = w.folder(parent, name, formatted);
        return it->second;
    };
    for (const char* name : {"Photos", "Video", "Documents", "Music", "Projects", "Backups"})
        child(root, name);
    if (bigFolderFiles > 0 && root != TreeWriter::dropped) {
        // A generator of its own leaves the sequence of r untouched, so the big folder does not
        // change which projects are drawn after it.
        Random br(seed ^ 0x5eedf01dULL);
        const int folder = bigFolder(w, root, br, bigFolderFiles);
        if (bigFolderId && folder != TreeWriter::dropped)
            *bigFolderId = w.folderId(folder);
    }

    // Ends because each round writes at least the project's folder while there is room. The last
    // project is usually cut off where the capacity runs out.
    while (!w.full()) {
        Project project{};
        int parent = TreeWriter::dropped;
        // With an empty library the chance is not even drawn, so the first project placed on the
        // first current index is always a new one.
        if (!library.empty() && r.chance(copiedShare)) {
            const PlacedProject& source = library[r.next() % library.size()];
            project = source.project;
            // A copy of something from the same drive goes to Backups/Copies, one from another
            // drive to Backups under that drive's name. Below that comes the category, but not the
            // group.
            const std::string from = source.volumeName == volumeName ? "Copies" : source.volumeName;
            parent = child(child(child(root, "Backups"), from), category(project.kind));
        } else {
            project = {chooseKind(r), r.next()};
            if (addToLibrary)
                library.push_back({project, volumeName});
        }
        Random pr(project.seed);
        const ProjectHead h = head(project, pr);
        // New projects get their place only here, since the group is known only after head(). A
        // copy arrives here without a parent only when the writer is full, and then nothing more
        // is written.
        if (parent == TreeWriter::dropped)
            parent = child(child(root, category(project.kind)), h.group);
        const int folder = w.folder(parent, h.name, h.date);
        switch (project.kind) {
        case ProjectKind::photos: photoShoot(w, folder, pr, h.date); break;
        case ProjectKind::video: videoShoot(w, folder, pr, h.date); break;
        case ProjectKind::documents: documents(w, folder, pr, h.date); break;
        case ProjectKind::music: album(w, folder, pr, h.date); break;
        case ProjectKind::software: software(w, folder, pr, h.date); break;
        }
    }
}

struct DriveModel {
    const char* name;
    Manufacturer manufacturer;
    const char* model;
    DriveKind kind;
    const char* filesystem;
    int64_t capacity;
};

// Decimal, as drive makers count, unlike the 1024-based units above. The LL makes the product 64
// bits wide from the first factor on.
constexpr int64_t TB = 1000LL * 1000 * 1000 * 1000;

const std::array<DriveModel, 8> driveModels{{
    {"Photo Archive", Manufacturer::westernDigital, "My Passport", DriveKind::hdd, "exfat", 5 * TB},
    {"T7 Shield", Manufacturer::samsung, "PSSD T7 Shield", DriveKind::ssd, "exfat", 2 * TB},
    {"LaCie Rugged", Manufacturer::lacie, "Rugged Mini", DriveKind::hdd, "exfat", 4 * TB},
    {"Backup 8TB", Manufacturer::seagate, "Expansion Desk", DriveKind::hdd, "ntfs", 8 * TB},
    {"SanDisk Extreme", Manufacturer::sandisk, "Extreme Pro", DriveKind::ssd, "exfat", 1 * TB},
    {"Video Raid", Manufacturer::owc, "ThunderBay 4", DriveKind::hdd, "ext4", 16 * TB},
    {"Crucial X9", Manufacturer::crucial, "X9 Pro", DriveKind::ssd, "exfat", 2 * TB},
    {"Old Canvio", Manufacturer::toshiba, "Canvio Basics", DriveKind::hdd, "ntfs", 1 * TB},
}};

// Indexes beyond the table start over with a number added: with 8 models, index 8 gives "Photo
// Archive 2". Names therefore differ for different indexes, which matters because fillDrive tells
// drives apart by name.
MountedVolume volumeOf(int index, Random& r)
{
    const DriveModel& m = driveModels[std::size_t(index) % driveModels.size()];
    MountedVolume v;
    v.name = m.name;
    if (index >= int(driveModels.size()))
        v.name += " " + std::to_string(index / int(driveModels.size()) + 1);
    v.url = "/media/user/" + v.name;
    static const char hex[] = "0123456789ABCDEF";
    std::string uuid;
    for (int i = 0; i < 8; ++i)
        uuid += hex[r.next() % 16];
    // Eight hex digits written in two groups, in the form 1A2B-3C4D.
    v.uuid = uuid.substr(0, 4) + "-" + uuid.substr(4);
    v.capacity = m.capacity;
    v.available = m.capacity / 2;
    v.filesystem = m.filesystem;
    v.detectedKind = m.kind;
    v.manufacturer = m.manufacturer;
    v.model = m.model;
    return v;
}

// Unequal shares: the first drive the largest.
std::vector<int64_t> shares(int64_t total, int drives)
{
    std::vector<int64_t> result(std::size_t(drives), 0);
    const int64_t weights = int64_t(drives) * (drives + 1) / 2;
    int64_t given = 0;
    for (int i = 0; i < drives; ++i) {
        result[std::size_t(i)] = total * (drives - i) / weights;
        given += result[std::size_t(i)];
    }
    // Rounding down loses a few rows; the first drive takes them, so the sum is exactly `total`.
    // In the example it gets 51.
    result[0] += total - given;
    return result;
}

// The remainder goes to the first drives, one each: 10 rows on 3 drives give 4, 3 and 3.
std::vector<int64_t> evenShares(int64_t total, int drives)
{
    std::vector<int64_t> result(std::size_t(drives), total / drives);
    for (int64_t i = 0; i < total % drives; ++i)
        result[std::size_t(i)] += 1;
    return result;
}

} // namespace

// Creates the catalog in `folder` and returns what was written, so that a caller knows the ids and
// counts to expect. Throws on a bad shape or an existing catalog; an error later on leaves the
// partly written file in place.
GeneratedCatalog generateCatalog(const std::string& folder, const CatalogShape& shape)
{
    if (shape.drives < 1 || shape.currentEntries < 0 || shape.olderEntries < 0 || shape.unfinishedEntries < 0 ||
        shape.removedDriveEntries < 0)
        throw std::invalid_argument("generateCatalog: a catalog needs a drive and no negative counts");
    const std::filesystem::path file = std::filesystem::path(folder) / "catalog.sqlite";
    // Entry ids are handed out from 1, which works only in a catalog without entries.
    if (std::filesystem::exists(file))
        throw std::runtime_error("generateCatalog: " + file.string() + " exists already");

    // Draws first the volume ids and then one seed per drive. Asking for a removed drive takes
    // extra draws before the others and so changes all that follow.
    Random master(shape.seed);
    GeneratedCatalog result;
    std::vector<std::string> names;
    std::string removedName;
    {
        // The drive rows come from the catalog's own operations, so they hold what adding a
        // drive stores; the removed one is added first and removed, which marks it.
        const std::unique_ptr<Database> db = Database::open(folder);
        if (shape.removedDriveEntries > 0) {
            // The index after the last kept drive gives the removed one a name that no other drive
            // has.
            const MountedVolume volume = volumeOf(shape.drives, master);
            result.removedDriveId = db->addDrive(volume, std::nullopt, std::nullopt);
            removedName = volume.name;
        }
        for (int i = 0; i < shape.drives; ++i) {
            const MountedVolume volume = volumeOf(i, master);
            result.driveIds.push_back(db->addDrive(volume, std::nullopt, std::nullopt));
            names.push_back(volume.name);
        }
        if (result.removedDriveId)
            db->deleteDrive(*result.removedDriveId);
    }

    // The Database object is destroyed at the end of the block above, before this connection
    // opens. Leaving write-ahead logging needs the file to itself.
    Connection conn(file.string());
    // Nothing reads the file while it is made, and a failed run is thrown away: no journal, no
    // syncs. The catalog is put back into write-ahead logging at the end.
    conn.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-524288;");
    // One writer for all trees, so ids run on from tree to tree and never collide.
    RowWriter rows(conn, shape.rowsPerTransaction, 1);
    std::vector<PlacedProject> library;

    if (result.removedDriveId) {
        TreeWriter removed(rows, *result.removedDriveId, 1, shape.removedDriveEntries);
        // The library is still empty, so this tree holds no copies, and as it adds nothing, no
        // other drive has copies from the removed one.
        fillDrive(removed, master.next(), removedName, shape.copiedProjectShare, library, false);
        removed.finish();
        result.staleEntries += removed.rows();
    }

    const std::vector<int64_t> current = shares(shape.currentEntries, shape.drives);
    const std::vector<int64_t> older = evenShares(shape.olderEntries, shape.drives);
    for (int i = 0; i < shape.drives; ++i) {
        const int64_t driveId = result.driveIds[std::size_t(i)];
        // Current snapshots are 2, 3 or 4, which leaves a lower number for the older index and a
        // higher one for the unfinished one. The drive's row names the current one; rows of the
        // others count as stale.
        const int64_t snapshot = 2 + i % 3;
        const uint64_t seed = master.next();
        const std::string& name = names[std::size_t(i)];
        // A rescan finds mostly the same tree, so every index of a drive grows from the same seed.
        if (older[std::size_t(i)] > 0) {
            TreeWriter previous(rows, driveId, snapshot - 1, older[std::size_t(i)]);
            fillDrive(previous, seed, name, shape.copiedProjectShare, library, false);
            previous.finish();
            result.staleEntries += previous.rows();
        }
        // Only the first drive has the big folder. Its files and the one row of the folder itself
        // come on top of the drive's share, so 1000 files add 1001 rows.
        const int64_t big = i == 0 ? shape.bigFolderFiles + (shape.bigFolderFiles > 0 ? 1 : 0) : 0;
        TreeWriter index(rows, driveId, snapshot, current[std::size_t(i)] + big);
        fillDrive(index, seed, name, shape.copiedProjectShare, library, true, i == 0 ? shape.bigFolderFiles : 0,
                  &result.bigFolderId);
        // Has to come before totalSize() is read, for the statistics as well as for the drive's
        // row.
        index.finish();
        result.currentEntries += index.rows();
        result.files += index.files();
        result.folders += index.folders();
        result.totalSize += index.totalSize();

        const DriveModel& model = driveModels[std::size_t(i) % driveModels.size()];
        int64_t capacity = model.capacity;
        // Doubles the model's size until the content and a tenth more fit: 1.5 TB on a 1 TB model
        // gives 2 TB. The used space written below, content plus one percent, therefore stays
        // within the capacity.
        while (capacity < index.totalSize() + index.totalSize() / 10)
            capacity *= 2;
        const double scannedAt = 1717200000.0 + 86400.0 * i;
        // Runs inside the writer's open transaction, since it uses the same connection. An index
        // without rows gets NULL as its root, because rootId() then returns 0, which is no entry's
        // id.
        conn.run("UPDATE drives SET snapshot=?, root_id=?, last_scan_at=?, file_count=?, folder_count=?, total_size=?,\n"
                 "                  capacity=?, used=?, added_at=? WHERE id=?",
                 {snapshot, index.rows() > 0 ? SQLValue(index.rootId()) : SQLValue(), scannedAt, index.files(),
                  index.folders(), index.totalSize(), capacity, index.totalSize() + index.totalSize() / 100,
                  scannedAt - 86400.0 * 200, driveId});

        // A scan that a quit interrupted wrote part of its rows and never its folder totals.
        if (i == shape.drives - 1 && shape.unfinishedEntries > 0) {
            // finish() is left out on purpose, so all folder rows keep a size and count of 0. The
            // snapshot number is above the one in the drive's row, which marks these rows as not
            // current.
            TreeWriter unfinished(rows, driveId, snapshot + 1, shape.unfinishedEntries);
            fillDrive(unfinished, seed, name, shape.copiedProjectShare, library, false);
            result.staleEntries += unfinished.rows();
        }
    }
    rows.finish();
    conn.exec("PRAGMA journal_mode=WAL");
    return result;
}
