#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a generated catalog holds. Every count is of entry rows (volume roots and folders
// included), so a benchmark can ask for an exact catalog size.
struct CatalogShape {
    // Rows of the live drives' current indexes: what every view and analysis reads.
    int64_t currentEntries = 100000;
    // Live drives; they get unequal shares of the current rows, the first the largest.
    int drives = 5;
    // Rows of previous indexes (snapshot below the drive's), spread evenly over the live drives:
    // a scan that switched but whose clean-up never ran.
    int64_t olderEntries = 0;
    // Rows of a scan interrupted by a quit (snapshot above the drive's), on the last live drive.
    int64_t unfinishedEntries = 0;
    // Rows of a drive that was removed and is still marked in pending_deletes.
    int64_t removedDriveEntries = 0;
    // Share of the projects (a shoot, a document tree, an album…) that repeat one already
    // written, mostly from another drive: backups, which make duplicates and shared copies.
    double copiedProjectShare = 0.15;
    // Seeds every choice: the same shape and seed give the same catalog, byte for byte in its rows.
    uint64_t seed = 1;
    // Files of one more folder, "Everything", directly in the first live drive's root: a mix of
    // types, names in both cases, sizes and dates, for views that list one very large folder.
    // Its rows come on top of currentEntries.
    int64_t bigFolderFiles = 0;
    // Rows per transaction while writing.
    int64_t rowsPerTransaction = 1000000;
};

// What was written, for checks and for the benchmarks' reports.
struct GeneratedCatalog {
    std::vector<int64_t> driveIds; // live drives, in the order they were added
    std::optional<int64_t> removedDriveId;
    // The folder of CatalogShape::bigFolderFiles, when asked for.
    std::optional<int64_t> bigFolderId;
    int64_t currentEntries = 0;
    int64_t staleEntries = 0; // older, unfinished and removed-drive rows together
    int64_t files = 0; // current files of all live drives
    int64_t folders = 0; // current folders of all live drives, roots not counted
    int64_t totalSize = 0; // bytes of the current files
};

// Creates a catalog in `folder` (which must not hold one yet) through Database::open, so its
// schema is the application's, adds the drives through the catalog's own operations, then
// writes the entries in a realistic shape through a plain connection: camera cards, video
// shoots, document trees with long chains of nested folders, music, software projects, and
// backups of them on other drives. Folders carry rolled-up sizes and item counts, and each live
// drive row is left as a finished scan leaves it. Throws DBError or std::runtime_error.
GeneratedCatalog generateCatalog(const std::string& folder, const CatalogShape& shape);
