#include "CatalogFixture.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>

namespace {

// Folders and files as a walk hands them over: folder n+1 is the n-th folder item, files go
// into the folders already found.
std::vector<ScannedEntry> walkedItems(int count)
{
    std::vector<ScannedEntry> items;
    uint32_t folders = 1;
    for (int i = 0; i < count; ++i) {
        ScannedEntry item;
        item.folder = uint32_t(i * 7) % folders;
        item.isDir = i % 9 == 0;
        item.name = (item.isDir ? "folder " : "file ") + std::to_string(i);
        item.size = item.isDir ? 0 : i * 13;
        item.modified = Date{double(1'600'000'000 + i)};
        if (!item.isDir)
            item.uti = "image/jpeg";
        item.kindDesc = item.isDir ? "Folder" : "JPEG image";
        if (item.isDir)
            ++folders;
        items.push_back(std::move(item));
    }
    return items;
}

// The batches of one scan written into a fresh catalog in `folder` with the given slice; gives
// the catalog's entry rows as text, one line per row, in id order.
std::string writeScan(const std::string& folder, std::chrono::microseconds slice,
                      const std::vector<std::vector<ScannedEntry>>& batches,
                      const std::vector<std::vector<FinishedFolder>>& finished)
{
    auto db = Database::open(folder);
    db->setScanWriteSlice(slice);
    MountedVolume volume;
    volume.url = "/media/user/Disk";
    volume.uuid = "uuid-1";
    volume.name = "Disk";
    const int64_t drive = db->addDrive(volume, std::nullopt, std::nullopt);
    const int64_t snapshot = db->nextSnapshot(drive);
    std::vector<int64_t> folderIds{db->insertScanRoot(drive, snapshot, "Disk", std::nullopt, std::nullopt)};
    std::vector<std::future<void>> written;
    for (std::size_t b = 0; b < batches.size(); ++b)
        written.push_back(db->insertScanBatch(drive, snapshot, batches[b], finished[b], folderIds));
    for (std::future<void>& batch : written)
        batch.get();
    std::string rows;
    Connection(db->file()).query(
        "SELECT id, parent_id, name, is_dir, size, item_count, modified, uti, kind_desc, snapshot FROM entries ORDER BY id",
        {}, [&](const Row& row) {
            for (int column = 0; column < 10; ++column)
                rows += (row.isNull(column) ? "NULL" : row.text(column)) + "|";
            rows += "\n";
        });
    return rows;
}

// However the time slices cut the batches, the rows and folder totals written are the same as
// in one transaction per batch.
TEST(ScanBatch, SlicesOfTimeWriteWhatWholeBatchesWrite)
{
    const std::vector<ScannedEntry> items = walkedItems(3000);
    const std::vector<std::vector<ScannedEntry>> batches{{items.begin(), items.begin() + 2000},
                                                         {items.begin() + 2000, items.end()}};
    // Totals of folders of the first batch go with the second, and of the second's with it.
    const std::vector<std::vector<FinishedFolder>> finished{{{1, {10, 1}}, {2, {20, 2}}},
                                                            {{3, {30, 3}}, {200, {40, 4}}, {330, {50, 5}}}};
    const struct {
        const char* name;
        std::chrono::microseconds slice;
    } cases[] = {{"a few rows per slice", std::chrono::microseconds(0)},
                 {"the default slice", Database::scanWriteSlice},
                 {"whole batches", std::chrono::hours(1)}};
    QTemporaryDir wholeDir;
    const std::string whole = writeScan(wholeDir.path().toStdString(), std::chrono::hours(1), batches, finished);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string rows = writeScan(dir.path().toStdString(), c.slice, batches, finished);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3001);
        EXPECT_NE(rows.find("|10|1|"), std::string::npos);
        EXPECT_NE(rows.find("|50|5|"), std::string::npos);
        EXPECT_EQ(rows, whole);
    }
}

class ScanBatchTest : public CatalogFixture { };

// Work queued while a batch is written runs before the batch's next slice; a batch that fails
// in a later slice reports its error, and the batches after it are still written.
TEST_F(ScanBatchTest, OtherWorkRunsBetweenSlicesAndAFailureEndsItsBatchOnly)
{
    openCatalog();
    m_db->setScanWriteSlice(std::chrono::microseconds(0));
    const int64_t drive = m_db->addDrive(volume("uuid-1"), std::nullopt, std::nullopt);
    const int64_t snapshot = m_db->nextSnapshot(drive);
    std::vector<int64_t> folderIds{m_db->insertScanRoot(drive, snapshot, "Disk", std::nullopt, std::nullopt)};
    std::vector<ScannedEntry> first = walkedItems(1000);
    std::vector<ScannedEntry> failing = walkedItems(500);
    failing[300].name = "refused";
    const std::vector<ScannedEntry> last = walkedItems(10);
    const std::vector<FinishedFolder> none;
    raw()->exec("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.name='refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");

    std::future<void> firstWritten = m_db->insertScanBatch(drive, snapshot, first, none, folderIds);
    std::promise<int64_t> seen;
    m_db->queue().async([&] {
        seen.set_value(m_db->connection().scalar("SELECT COUNT(*) FROM entries WHERE snapshot=?", {snapshot}).value_or(-1));
    });
    std::future<void> failed = m_db->insertScanBatch(drive, snapshot, failing, none, folderIds);
    std::future<void> lastWritten = m_db->insertScanBatch(drive, snapshot, last, none, folderIds);
    const int64_t rowsSeen = seen.get_future().get();
    EXPECT_GT(rowsSeen, 1);
    EXPECT_LT(rowsSeen, 1001);
    EXPECT_NO_THROW(firstWritten.get());
    try {
        failed.get();
        ADD_FAILURE() << "the batch was written";
    } catch (const DBError& error) {
        EXPECT_EQ(error.message(), "refused by the test");
    }
    EXPECT_NO_THROW(lastWritten.get());
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries WHERE name='file 8' AND snapshot=?", {snapshot}), 3);
}

} // namespace
