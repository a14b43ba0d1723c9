// The statistics page's parts for the screenshot program: figure tiles, the slice popovers and
// the shared copies section.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Connection.h"
#include "ui/insights/DriveLinkRow.h"
#include "ui/insights/FigureTile.h"
#include "ui/insights/SharedCopiesSection.h"
#include "ui/insights/SharedRow.h"
#include "ui/insights/SlicePopover.h"
#include "ui/insights/StorageFigures.h"
#include "ui/kit/TechButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

// Fits the 64-bit size columns that the shared copies world fills below.
constexpr int64_t storageMiB = 1024 * 1024;

// Makes a parentless column whose fixed width includes the margins: 900 with a margin of 12 leaves
// 876 for the parts. Add the parts to its layout first, then call finishStorageHost().
QWidget* storageHost(int width, int margin = 24)
{
    auto* host = new QWidget;
    // Without a parent behind it, the host fills its own background from the palette.
    host->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    host->setFixedWidth(width);
    return host;
}

// Call this after the last part is added, and only on a widget from storageHost(), because the
// cast to QVBoxLayout is unchecked.
void finishStorageHost(QWidget* host)
{
    // The stretch takes any spare height at the bottom, so the parts are not pulled apart.
    static_cast<QVBoxLayout*>(host->layout())->addStretch(1);
    host->adjustSize();
    // Wrapped texts are as tall as the fixed width makes them.
    if (host->hasHeightForWidth())
        host->resize(host->width(), host->heightForWidth(host->width()));
}

// Puts a part into its hovered look without a real pointer by sending it an enter event at its
// centre. The part needs its final size and place first, so callers show the host before calling
// this.
void hoverStoragePart(QWidget* view)
{
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QEnterEvent enter(at, at, view->mapToGlobal(at));
    // sendEvent() delivers before it returns, so an event on the stack is enough.
    QApplication::sendEvent(view, &enter);
}

// The tiles in rows of `columns`, the last padded with blanks.
FigureTileGrid* storageTileGrid(const std::vector<FigureTile::Content>& tiles, size_t columns)
{
    // The grid has no parent yet; the layout it is added to takes it over.
    auto* grid = new FigureTileGrid;
    // Six tiles in four columns give rows starting at 0 and 4. An empty list gives no rows, and
    // columns must be above zero or the loop would not advance.
    for (size_t at = 0; at < tiles.size(); at += columns) {
        std::vector<FigureTile*> row;
        // The bound is the row's end, not the list's, so a short last row still gets its full
        // number of cells: positions 6 and 7 become blanks in the example above.
        for (size_t i = at; i < at + columns; ++i)
            row.push_back(i < tiles.size() ? new FigureTile(tiles[i]) : FigureTile::blank());
        grid->addRow(row);
    }
    return grid;
}

// The four figures at the top of the page.
std::vector<FigureTile::Content> storageTopFigures()
{
    return {
        {"externaldrive", "Drives", "12", "9 connected · 11 scanned", std::nullopt},
        {"internaldrive", "Total capacity", "24.00 TB", "18.20 TB of 24.00 TB used", std::nullopt},
        {"doc.text", "Files indexed", "1,234,567", "52,345 folders", std::nullopt},
        {"square.on.square", "Duplicates", "3,210", "120.50 GB in extra copies", std::nullopt},
    };
}

std::vector<FigureTile::Content> storageCategoryFigures()
{
    // The last field covers both ends, 0.0 and 1.0, and the tiny 0.006; the top figures leave it
    // empty instead.
    return {
        {"photo", "Photos & Images", "412,093", "2.31 TB", 0.42},
        {"film", "Videos", "18,220", "9.87 TB", 1.0},
        {"waveform", "Audio", "31,507", "402.18 GB", 0.04},
        {"doc.text", "Documents", "88,004", "61.40 GB", 0.006},
        {"archivebox", "Archives", "1,212", "880.02 GB", 0.09},
        {"doc.fill", "Other Files", "0", "0.00 KB", 0.0},
    };
}

} // namespace

CK_SCENE(figure_tiles_top)
{
    QWidget* host = storageHost(900, 12);
    host->layout()->addWidget(storageTileGrid(storageTopFigures(), 4));
    finishStorageHost(host);
    return host;
}

// Six category tiles in rows of four, the second padded with two blanks, and in rows of three.
CK_SCENE(figure_tiles_categories)
{
    QWidget* host = storageHost(900, 12);
    host->layout()->addWidget(storageTileGrid(storageCategoryFigures(), 4));
    host->layout()->addWidget(storageTileGrid(storageCategoryFigures(), 3));
    finishStorageHost(host);
    return host;
}

// Values too wide for the narrowest tile: shrunk, then shrunk and cut.
CK_SCENE(figure_tiles_shrunk)
{
    // 560 less two margins of 12 leaves 536 for three tiles, under 179 each even before any gaps.
    QWidget* host = storageHost(560, 12);
    host->layout()->addWidget(storageTileGrid(
        {{"doc.text", "Files indexed", "12,345,678", "52,345 folders", std::nullopt},
         {"internaldrive", "Total capacity", "1,234,567,890,123", "A detail line much too long for the tile", 0.5},
         {"square.on.square", "Duplicates", "…", "Looking for duplicates…", std::nullopt}},
        3));
    finishStorageHost(host);
    return host;
}

namespace {

// An archive for the popovers: `count` 2 TB drives, every second one scanned with 300 GB the
// index does not account for; a few labelled and connected.
class StorageSliceWorld : public SceneWorld {
public:
    // Writes the settings and all drives before start(), so the state comes up on a complete
    // archive, then settles before a scene reads from it.
    explicit StorageSliceWorld(int count)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        for (int i = 0; i < count; ++i) {
            // The flag is true for drives 0, 3, 6 and so on. With three drives that is the first
            // alone, while 0 and 2 are scanned and 1 is labelled.
            const int64_t id = addSampleDrive(i, i % 3 == 0);
            if (i % 2 == 0) {
                // The divisor runs from 2 to 6, so the drives differ in fill: drive 0 gets 1 TB,
                // drive 2 gets 1.5 TB.
                const int64_t used = 2'000'000'000'000 - 2'000'000'000'000 / (2 + i % 5);
                // The block captures by reference, so it must have run by the time sync() returns.
                db->sync([&] {
                    // The indexed size is the used figure less 300 GB plus 1 GB per index: 700 GB
                    // for drive 0, 1.202 TB for drive 2, whose gap is thus 298 GB.
                    db->connection().run("UPDATE drives SET last_scan_at=1700000000, total_size=? WHERE id=?",
                                         {used - 300'000'000'000 + int64_t(i) * 1'000'000'000, id});
                });
            }
            // The markup in the label shows in the picture whether names are drawn as plain text.
            if (i == 1)
                db->updateDrive(id, "Archive <b>2019</b>", "", DriveKind::ssd);
        }
        start();
        settle();
    }
};

// Builds the world, finds the slice with the given id and shows its popover. If no slice has that
// id, the host comes back empty, unfinished and not shown.
QWidget* storagePopoverScene(int drives, const QString& id, bool hoverFirst = false)
{
    auto* world = new StorageSliceWorld(drives);
    AppState& state = *world->state;
    // The extra 24 are the two margins of 12, so the popover gets exactly its own width.
    QWidget* host = storageHost(SlicePopover::popoverWidth + 24, 12);
    // The host owns the world, which therefore outlives this function along with the state the
    // popover refers to.
    world->setParent(host);
    for (const StorageFigures::Slice& slice :
         StorageFigures::slices(state.drives(), StorageFigures::liveSpaceOf(state), state.duplicates())) {
        if (slice.id != id)
            continue;
        // Only the "dup" slice gets a count, the fixed 1234; the others get none.
        auto* popover = new SlicePopover(
            state, slice, StorageFigures::totalCapacity(state.drives(), StorageFigures::liveSpaceOf(state)),
            StorageFigures::displayColour(slice, host->palette()),
            id == QLatin1String("dup") ? std::optional<int64_t>(1234) : std::nullopt);
        host->layout()->addWidget(popover);
        finishStorageHost(host);
        // Shown after sizing and before hovering, since the hover point comes from the row's
        // laid-out size.
        host->show();
        if (hoverFirst && !popover->rows().empty())
            hoverStoragePart(popover->rows().front());
    }
    return host;
}

} // namespace

CK_SCENE(slice_popover_used)
{
    return storagePopoverScene(3, QStringLiteral("used"), true);
}

// Twenty drives make a long list: ten of them scanned, seven flagged by the i % 3 rule.
CK_SCENE(slice_popover_used_twenty)
{
    return storagePopoverScene(20, QStringLiteral("used"));
}

CK_SCENE(slice_popover_free)
{
    return storagePopoverScene(3, QStringLiteral("free"));
}

CK_SCENE(slice_popover_other)
{
    return storagePopoverScene(3, QStringLiteral("other"));
}

// This world never asks for the duplicate analysis itself, so the popover's count is the fixed
// one.
CK_SCENE(slice_popover_dup)
{
    return storagePopoverScene(3, QStringLiteral("dup"));
}

namespace {

// Three drives holding the same wedding folder, eight clips and an archive, each drive with a file
// of its own beside the clips, so their folder is not the same.
class StorageSharedWorld : public SceneWorld {
public:
    // With analyse false the world neither requests the duplicate analysis nor waits for it.
    explicit StorageSharedWorld(bool analyse)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        for (int i = 0; i < 3; ++i) {
            const int64_t id = addSampleDrive(i, i == 0);
            if (i == 2)
                db->updateDrive(id, "Backup <i>B</i>", "", DriveKind::hdd);
            fill(id, i);
        }
        start();
        if (analyse) {
            state->loadDuplicates();
            // Waits for both a result and the end of loading, so the picture cannot catch a
            // half-finished state.
            waitUntil([&] { return state->sharedCopies().has_value() && !state->duplicatesLoading(); });
        }
        settle();
    }

private:
    // Inserts one entry into snapshot 1 and returns its row id, which the caller passes as the
    // parent of the next level. An empty parent is stored as NULL, as for the root. Call it inside
    // db->sync(), right where the connection is in use.
    int64_t row(Connection& c, int64_t drive, std::optional<int64_t> parent, const std::string& name, bool dir,
                int64_t size, int64_t items)
    {
        c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count)"
              " VALUES(?, 1, ?, ?, ?, ?, ?)",
              {drive, parent ? SQLValue(*parent) : SQLValue(), name, int64_t(dir), size, items});
        return c.lastInsertRowId();
    }

    void fill(int64_t drive, int i)
    {
        db->sync([&] {
            Connection& c = db->connection();
            // Must match the snapshot number that row() writes into each entry.
            c.run("UPDATE drives SET snapshot=1 WHERE id=?", {drive});
            const int64_t root = row(c, drive, std::nullopt, "root", true, 0, 0);
            const int64_t projects = row(c, drive, root, "Projects", true, 0, 0);
            const int64_t year = row(c, drive, projects, "2024", true, 0, 0);
            // 12 photos of 40 MiB make 480 MiB. The total is written by hand, so change it
            // together with the loop below.
            const int64_t wedding = row(c, drive, year, "Wedding Smith", true, 12 * 40 * storageMiB, 12);
            for (int f = 0; f < 12; ++f)
                row(c, drive, wedding, "IMG_" + std::to_string(4000 + f) + ".CR3", false, 40 * storageMiB, 0);
            // Only drives 0 and 1 get the clips; the wedding folder and the archive go on all
            // three.
            if (i < 2) {
                const int64_t footage = row(c, drive, root, "Footage", true, 0, 0);
                // Sizes fall by 7 MiB a clip, from 90 to 41, so no two clips of a drive are equal
                // in size.
                for (int f = 0; f < 8; ++f)
                    row(c, drive, footage, "A00" + std::to_string(f) + "_C00" + std::to_string(f) + "_0412XY.mov",
                        false, (90 - f * 7) * storageMiB, 0);
                row(c, drive, footage, "only here " + std::to_string(i) + ".txt", false, 2 * storageMiB, 0);
            }
            row(c, drive, root, "Client archive 2019 – final deliverables and raw exports.zip", false, 300 * storageMiB,
                0);
            // Comes last because the root's id is known only once its row exists.
            c.run("UPDATE drives SET root_id=? WHERE id=?", {root, drive});
        });
    }
};

QWidget* storageSharedScene(bool analyse, bool showAll)
{
    auto* world = new StorageSharedWorld(analyse);
    QWidget* host = storageHost(760);
    world->setParent(host);
    auto* section = new SharedCopiesSection(*world->state, showAll);
    host->layout()->addWidget(section);
    finishStorageHost(host);
    return host;
}

} // namespace

CK_SCENE(shared_copies_loading)
{
    return storageSharedScene(false, false);
}

// No drives are added but the analysis is run to its end, so the section has a result with nothing
// in it, unlike the loading scene.
CK_SCENE(shared_copies_empty)
{
    auto* world = new SceneWorld;
    world->start();
    world->state->loadDuplicates();
    waitUntil([&] { return world->state->sharedCopies().has_value() && !world->state->duplicatesLoading(); });
    QWidget* host = storageHost(760);
    world->setParent(host);
    host->layout()->addWidget(new SharedCopiesSection(*world->state));
    finishStorageHost(host);
    return host;
}

CK_SCENE(shared_copies_collapsed)
{
    return storageSharedScene(true, false);
}

CK_SCENE(shared_copies_expanded)
{
    return storageSharedScene(true, true);
}

// A hovered row whose second copy lies on a drive that has left the archive.
CK_SCENE(shared_row_hovered)
{
    // The row's item is written by hand below, so no analysis is needed, only a state with drives.
    auto* world = new StorageSharedWorld(false);
    QWidget* host = storageHost(760);
    world->setParent(host);
    const int64_t first = world->state->drives().front().id;
    // Size and count repeat what fill() gives the wedding folder; 999 stands for the drive that is
    // gone.
    auto* row = new SharedRow(*world->state,
                              SharedItem{true,
                                         "Wedding Smith",
                                         480 * storageMiB,
                                         12,
                                         {{first, 11, 10, "Projects › 2024"}, {999, 21, 20, "Old › 2024"}}});
    host->layout()->addWidget(row);
    finishStorageHost(host);
    host->show();
    hoverStoragePart(row);
    return host;
}
