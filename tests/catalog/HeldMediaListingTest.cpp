/*
 * Compares two ways of listing a drive's media files and requires equal results. Small
 * hand-written cases go through MediaListing row by row, then through a sealed NameIndex read by
 * HeldMediaListing, with an expected list anchoring the first of the two. A generated catalog then
 * puts the same question to the database before and after its name indexes are refreshed, so the
 * baseline has to be taken first. The last steps change the catalog under the held names to show
 * which source answers.
 */
#include "CatalogFixture.h"
#include "CatalogGenerator.h"

#include "catalog/HeldMediaListing.h"
#include "catalog/MediaListing.h"
#include "catalog/NameIndex.h"
#include "support/FakeTypeRegistry.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <utility>

namespace {

using Base = TypeRegistry::BaseType;

struct EntryRow {
    int64_t id;
    std::optional<int64_t> parent;
    std::string name;
    bool isDir;
    int64_t size;
    double modified;
    // A missing type and an empty one are different inputs: the held names receive nullopt for the
    // first and "" for the second, while the row listing receives "" for both.
    std::optional<std::string> uti;
};

EntryRow folder(int64_t id, std::optional<int64_t> parent, std::string name)
{
    return {id, parent, std::move(name), true, 0, 0, "inode/directory"};
}

// The parent is not optional here, so a file without one has to be spelt out as a plain EntryRow,
// as the damaged catalog's row 8 is. The default time has a half second, so a listing that dropped
// fractions would fail the comparison.
EntryRow file(int64_t id, int64_t parent, std::string name, std::optional<std::string> uti = "image/jpeg",
         int64_t size = 100, double modified = 1700000000.5)
{
    return {id, parent, std::move(name), false, size, modified, std::move(uti)};
}

const std::set<MediaKind> allKinds{MediaKind::photo, MediaKind::raw, MediaKind::video};

class HeldMediaListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        registry.add({"image/jpeg", "JPEG image", "jpg", {Base::image}});
        // RAW shares the image base with JPEG and carries the extra flag; the cases expect it as
        // MediaKind::raw and expect it left out when only photos are asked for.
        registry.add({"image/x-raw", "RAW image", "raw", {Base::image}, true});
        registry.add({"video/mp4", "MPEG-4 video", "mp4", {Base::video, Base::movie}});
        // A registered type that is no media kind, so the cases cover known types to be skipped as
        // well as absent and empty ones.
        registry.add({"text/plain", "Text", "txt", {Base::text}});
    }

    // What the listing of the rows gives, the rows in the order given.
    std::vector<MediaFile> fromRows(const std::vector<EntryRow>& rows, const std::set<MediaKind>& kinds) const
    {
        MediaListing listing(kinds, registry);
        // A file may arrive before the folders above it, so files() is asked only after the last
        // row is in.
        for (const EntryRow& r : rows)
            listing.add(r.id, r.parent, r.name, r.isDir, r.size, r.modified, r.uti.value_or(""));
        return listing.files().whole();
    }

    // What the listing of the same rows held in memory gives, their times handed over in the
    // order given.
    std::vector<MediaFile> fromHeld(std::vector<EntryRow> rows, const std::set<MediaKind>& kinds,
                                    const std::vector<EntryRow>& timeOrder) const
    {
        // Sorting works on this function's own copy and must come before the index is made:
        // front() is then the lowest id, which the Source takes along with the row count. At least
        // one row is required.
        std::sort(rows.begin(), rows.end(), [](const EntryRow& a, const EntryRow& b) { return a.id < b.id; });
        auto names = std::make_shared<NameIndex>(NameIndex::Source{1, 1, rows.front().id, int64_t(rows.size())});
        // The index gets no modification time; the 0 stands in the item count's place. Times reach
        // the listing only through setModified below.
        for (const EntryRow& r : rows)
            names->add(r.id, r.parent, r.name, r.isDir, r.size, 0,
                       r.uti ? std::optional<std::string_view>(*r.uti) : std::nullopt);
        names->seal();
        HeldMediaListing listing(names, kinds, registry);
        for (const EntryRow& r : timeOrder) {
            // Only folders are skipped. Files of other kinds hand over their times too, so
            // setModified also meets ids that the listing leaves out, such as that of notes.txt.
            if (!r.isDir)
                listing.setModified(r.id, r.modified);
        }
        return listing.files().whole();
    }

    FakeTypeRegistry registry;
};

// Drives of every shape that matters, each listed from its rows and from its names held in
// memory: the same files, in the same order, with the same paths, names, sizes and times.
TEST_F(HeldMediaListingTest, HeldNamesListWhatTheRowsList)
{
    struct Case {
        const char* what;
        std::vector<EntryRow> rows;
        std::set<MediaKind> kinds = allKinds;
        std::vector<MediaFile> expected;
    };
    const std::string bad = "bad\xFF\xFE name \xC3(.jpg";
    // The explicit length carries the string past its inner NUL; built from the bare literal it
    // would end at "nul".
    const std::string withNul = std::string("nul\0inside.jpg", 15);
    // Paths leave out the root's name: x.jpg has parent 5 (B), whose parent 6 (A) lies below the
    // root 1, giving "A/B/x.jpg". In the damaged catalog, file 4 climbs to 2 (A), then 3 (B), then
    // meets 2 again and stops, giving "B/A/in cycle.jpg"; file 7 starts at 3 and gets "A/B/in
    // B.jpg". File 6 keeps its bare name because its parent is a file, and file 8, having no
    // parent, is not listed at all. Rows stand in ascending id order, which is also the order of
    // the expected files.
    const std::vector<Case> cases{
        {"folders written after their files",
         {folder(1, std::nullopt, "Volume"), file(2, 5, "x.jpg"), file(3, 1, "top.mp4", "video/mp4", 20, 5),
          file(4, 6, "y.raw", "image/x-raw", 30, 7.25), folder(5, 6, "B"), folder(6, 1, "A")},
         allKinds,
         {{"A/B/x.jpg", "x.jpg", 100, 1700000000.5, MediaKind::photo},
          {"top.mp4", "top.mp4", 20, 5, MediaKind::video},
          {"A/y.raw", "y.raw", 30, 7.25, MediaKind::raw}}},
        {"empty folders and files of other kinds",
         {folder(1, std::nullopt, "Volume"), folder(2, 1, "Empty"), folder(3, 2, "Deeper"), folder(4, 1, "Docs"),
          file(5, 4, "notes.txt", "text/plain"), file(6, 4, "untyped", std::nullopt), file(7, 4, "a.jpg"),
          folder(8, 1, "Empty too")},
         allKinds,
         {{"Docs/a.jpg", "a.jpg", 100, 1700000000.5, MediaKind::photo}}},
        {"a drive with no media",
         {folder(1, std::nullopt, "Volume"), folder(2, 1, "Docs"), file(3, 2, "notes.txt", "text/plain"),
          file(4, 1, "empty type", "")},
         allKinds,
         {}},
        {"names that are not UTF-8, or hold a NUL",
         {folder(1, std::nullopt, "Volume"), folder(2, 1, "Fold\xE9r"), file(3, 2, bad), file(4, 1, withNul),
          file(5, 2, "\xEF\xBF\xBD.jpg")},
         allKinds,
         {{"Fold\xE9r/" + bad, bad, 100, 1700000000.5, MediaKind::photo},
          {withNul, withNul, 100, 1700000000.5, MediaKind::photo},
          {"Fold\xE9r/\xEF\xBF\xBD.jpg", "\xEF\xBF\xBD.jpg", 100, 1700000000.5, MediaKind::photo}}},
        {"ids with gaps, sizes beyond 4 GiB, a raw image asked for as a photo",
         {folder(10, std::nullopt, "Volume"), folder(15, 10, "DCIM"), file(40, 15, "big.jpg", "image/jpeg", 6000000000),
          file(41, 15, "b.raw", "image/x-raw"), file(900, 15, "late.jpg", "image/jpeg", 1, 0)},
         {MediaKind::photo},
         {{"DCIM/big.jpg", "big.jpg", 6000000000, 1700000000.5, MediaKind::photo},
          {"DCIM/late.jpg", "late.jpg", 1, 0, MediaKind::photo}}},
        {"a damaged catalog: a missing parent, a file as parent, a parent cycle, a parentless file",
         {folder(1, std::nullopt, "Volume"), folder(2, 3, "A"), folder(3, 2, "B"), file(4, 2, "in cycle.jpg"),
          file(5, 99, "lost.jpg"), file(6, 5, "under a file.jpg"), file(7, 3, "in B.jpg"),
          {8, std::nullopt, "no parent.jpg", false, 1, 0, "image/jpeg"}},
         allKinds,
         // Chains end where they break or first repeat.
         {{"B/A/in cycle.jpg", "in cycle.jpg", 100, 1700000000.5, MediaKind::photo},
          {"lost.jpg", "lost.jpg", 100, 1700000000.5, MediaKind::photo},
          {"under a file.jpg", "under a file.jpg", 100, 1700000000.5, MediaKind::photo},
          {"A/B/in B.jpg", "in B.jpg", 100, 1700000000.5, MediaKind::photo}}},
    };
    for (const Case& c : cases) {
        const std::vector<MediaFile> rows = fromRows(c.rows, c.kinds);
        EXPECT_EQ(rows, c.expected) << c.what;
        const std::vector<EntryRow> reversed(c.rows.rbegin(), c.rows.rend());
        std::vector<EntryRow> shuffled = c.rows;
        // A fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        // as_const gives the third pointer the same type as the other two, without which the
        // braced list has no single element type.
        for (const std::vector<EntryRow>* timeOrder : {&c.rows, &reversed, &std::as_const(shuffled)})
            EXPECT_EQ(fromHeld(c.rows, c.kinds, *timeOrder), rows) << c.what;
    }
}

// A generated archive of several drives, stale and unfinished snapshots among them: every
// drive's media listing is the same whether the catalog's rows or the names held answer.
class HeldMediaFilesTest : public CatalogFixture { };

TEST_F(HeldMediaFilesTest, EveryDriveListsTheSameFilesWithItsNamesHeld)
{
    CatalogShape shape;
    shape.currentEntries = 60000;
    shape.drives = 3;
    shape.olderEntries = 2000;
    shape.unfinishedEntries = 2000;
    shape.seed = 3;
    // This folder() is the fixture's member, which hides the row helper of the same name above.
    const GeneratedCatalog made = generateCatalog(folder(), shape);
    openCatalog();

    std::map<int64_t, std::vector<MediaFile>> byRows;
    for (const int64_t drive : made.driveIds) {
        // Read before refreshNameIndexes; taken later, the baseline would come from the held names
        // and be compared with itself.
        byRows[drive] = m_db->mediaFiles(drive, allKinds).whole();
        // Keeps empty listings from passing as equal, and guarantees the element at index 1 used
        // further down.
        ASSERT_GT(byRows[drive].size(), 1000u);
    }
    m_db->refreshNameIndexes();
    // Without held names, the comparisons below would only set the rows against themselves.
    ASSERT_GT(m_db->nameIndexMemory(), 0u);
    for (const int64_t drive : made.driveIds) {
        EXPECT_EQ(m_db->mediaFiles(drive, allKinds).whole(), byRows[drive]) << drive;
        std::vector<MediaFile> videos;
        // copy_if keeps the order, so asking for videos alone must give the full listing with the
        // other kinds struck out.
        std::copy_if(byRows[drive].begin(), byRows[drive].end(), std::back_inserter(videos),
                     [](const MediaFile& f) { return f.kind == MediaKind::video; });
        EXPECT_EQ(m_db->mediaFiles(drive, {MediaKind::video}).whole(), videos) << drive;
    }

    // The names held answer, not the rows: a name changed behind their back is not seen, while
    // the times are read from the rows.
    const int64_t first = made.driveIds.front();
    // Refers into the baseline, which is not read again, so the old name stays available after the
    // update.
    const MediaFile& changed = byRows[first][1];
    // A MediaFile is matched by name and size here, so the update takes every row of the drive
    // that shares both, whatever its snapshot.
    raw()->run("UPDATE entries SET name='renamed.jpg', modified=12.5 WHERE drive_id=? AND name=? AND size=?",
               {first, changed.name, changed.size});
    std::vector<MediaFile> held = m_db->mediaFiles(first, allKinds).whole();
    ASSERT_EQ(held.size(), byRows[first].size());
    EXPECT_EQ(held[1].name, changed.name);
    // 12.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(held[1].mtime, 12.5);

    // Once the drive row no longer matches the names (as after a scan), the rows answer again.
    raw()->run("UPDATE drives SET file_count=file_count+1 WHERE id=?", {first});
    held = m_db->mediaFiles(first, allKinds).whole();
    // The update raised only the drive's stored count and added no entry, so the listing keeps its
    // length.
    ASSERT_EQ(held.size(), byRows[first].size());
    EXPECT_EQ(held[1].name, "renamed.jpg");
}

} // namespace
