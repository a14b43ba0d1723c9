// Drive cards and rows, the rows of volumes not in the archive, and the drive actions.

#include "Scene.h"

#include "ui/kit/DriveStatusLine.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Tile.h"
#include "ui/kit/WrappedText.h"
#include "ui/window/DriveActions.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveRow.h"
#include "ui/window/ScanControls.h"
#include "ui/window/UnarchivedRow.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Stands in for the overview: paints the tiles' shadows beneath its cards and rows.
class ShadowHost : public QWidget {
public:
    ShadowHost() { setAutoFillBackground(true); }

    void adopt(DriveTileView* view)
    {
        connect(view, &DriveTileView::shadowChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (DriveTileView* view : findChildren<DriveTileView*>()) {
            painter.save();
            painter.translate(view->mapTo(this, QPoint(0, 0)));
            view->paintShadow(painter);
            painter.restore();
        }
    }
};

Drive drive(int64_t id, const char* name, IconStyle style, std::optional<Manufacturer> brand)
{
    Drive d;
    d.id = id;
    d.name = name;
    d.capacity = 2'000'000'000'000;
    d.used = 1'400'000'000'000;
    d.totalSize = 1'340'000'000'000;
    d.lastScanAt = Date{Date::now().secondsSince1970 - 3 * 3600 - 60};
    d.rootId = id * 10;
    d.fileCount = 12345;
    d.iconStyle = style;
    d.manufacturer = brand;
    d.kind = DriveKind::ssd;
    return d;
}

Drive neverScanned()
{
    Drive d = drive(2, "Archive 2019", IconStyle::auto_, Manufacturer::westernDigital);
    d.kind = DriveKind::hdd;
    d.lastScanAt.reset();
    d.rootId.reset();
    d.fileCount = 0;
    d.totalSize = 0;
    d.used = 600'000'000'000;
    d.capacity = 4'000'000'000'000;
    return d;
}

Drive cardDrive()
{
    Drive d = drive(3, "A001", IconStyle::cfexpress, Manufacturer::sony);
    d.capacity = 512'000'000'000;
    d.used = 498'000'000'000;
    d.totalSize = 470'000'000'000;
    d.color = "orange";
    return d;
}

Drive longDrive()
{
    Drive d = drive(4, "Long", IconStyle::myPassport, Manufacturer::westernDigital);
    d.kind = DriveKind::hdd;
    d.label = "Family photographs and the videos of every summer holiday";
    d.fileCount = 1'234'567'890;
    d.capacity = 5'000'000'000'000;
    d.used = 4'100'000'000'000;
    d.totalSize = 2'000'000'000'000;
    d.color = "teal";
    return d;
}

void hover(QWidget* view)
{
    const QPointF at(view->width() / 2.0, 20);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

template <typename View>
View* place(ShadowHost* host, QGridLayout* grid, int row, int column, qreal scale, int width, const Drive& d,
            bool connected)
{
    auto* view = new View(scale, host);
    view->setDrive(d);
    view->setConnected(connected);
    view->setFixedSize(width, view->heightForWidth(width));
    host->adopt(view);
    grid->addWidget(view, row, column, Qt::AlignTop);
    return view;
}

QGridLayout* gridOf(ShadowHost* host)
{
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(28, 28, 28, 36);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    return grid;
}

int cellWidth(qreal scale)
{
    return int(std::ceil(std::max(230 * scale, 150.0)));
}

} // namespace

// One card at each grid zoom that matters: 0.6 (the floors), 0.79 (no status line), 0.8, 1.0, 1.6.
CK_SCENE(drive_cards_zoom)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    int column = 0;
    for (const qreal scale : {0.6, 0.79, 0.6 + 0.05 * 4, 1.0, 1.6})
        place<DriveCard>(host, grid, 0, column++, scale, cellWidth(scale),
                         drive(1, "Photos", IconStyle::t7, Manufacturer::samsung), true);
    return host;
}

// Cards at 1.0: hovered, selected, being scanned, offline and never scanned, a memory card with a
// colour, a long label with a ten-digit file count.
CK_SCENE(drive_cards_states)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    const int w = cellWidth(1.0);
    auto* hovered =
        place<DriveCard>(host, grid, 0, 0, 1.0, w, drive(1, "Photos", IconStyle::t7, Manufacturer::samsung), true);
    auto* selected =
        place<DriveCard>(host, grid, 0, 1, 1.0, w, drive(5, "Backup", IconStyle::auto_, std::nullopt), false);
    selected->setSelected(true);
    auto* scanning =
        place<DriveCard>(host, grid, 0, 2, 1.0, w, drive(6, "Footage", IconStyle::t9, Manufacturer::samsung), true);
    scanning->setActiveTask(true);
    scanning->setScanning(true);
    place<DriveCard>(host, grid, 1, 0, 1.0, w, neverScanned(), false);
    place<DriveCard>(host, grid, 1, 1, 1.0, w, cardDrive(), true);
    place<DriveCard>(host, grid, 1, 2, 1.0, w, longDrive(), false);
    hover(hovered);
    return host;
}

// A status line of a count in the thousands, at the card widths where word-by-word wrapping would
// leave the figure alone at the end of the first line: the count goes down with its word.
CK_SCENE(drive_cards_count_wrap)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    Drive d = drive(7, "Photos", IconStyle::t7, Manufacturer::samsung);
    d.fileCount = 3846;
    d.lastScanAt = Date{Date::now().secondsSince1970 - 90};
    const QString line = driveStatusLine(d, true, Date::now());
    int column = 0;
    for (int width = 150; width <= 300 && column < 3; ++width) {
        // The status line takes the card's width less its padding of 14 on each side.
        const QStringList plain = WrappedText::lines(line, Theme::font(10), width - 28, 2);
        if (plain.size() == 2 && plain.front().endsWith(QStringLiteral("3,846"))) {
            place<DriveCard>(host, grid, 0, column++, 1.0, width, d, true);
            width += 12;
        }
    }
    return host;
}

// Rows at 0.7, 1.0 and 1.5: at rest, hovered, selected, scanning, never scanned, a long label.
CK_SCENE(drive_rows)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const qreal scale : {0.7, 1.0, 1.5}) {
        place<DriveRow>(host, grid, row++, 0, scale, 760, drive(1, "Photos", IconStyle::t7, Manufacturer::samsung),
                        true);
        if (scale == 1.0) {
            hover(place<DriveRow>(host, grid, row++, 0, scale, 760, drive(5, "Backup", IconStyle::auto_, std::nullopt),
                                  false));
            place<DriveRow>(host, grid, row++, 0, scale, 760, cardDrive(), true)->setSelected(true);
            auto* scanning = place<DriveRow>(host, grid, row++, 0, scale, 760,
                                             drive(6, "Footage", IconStyle::t9, Manufacturer::samsung), true);
            scanning->setActiveTask(true);
            scanning->setScanning(true);
            place<DriveRow>(host, grid, row++, 0, scale, 760, neverScanned(), false);
            place<DriveRow>(host, grid, row++, 0, scale, 760, longDrive(), false);
        }
    }
    return host;
}

// Volumes not in the archive: with a file system, without one, with a long name.
CK_SCENE(unarchived_rows)
{
    auto* window = new QWidget;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    MountedVolume samsung;
    samsung.uuid = "S";
    samsung.name = "T7 Shield";
    samsung.capacity = 2'000'000'000'000;
    samsung.filesystem = "exFAT";
    samsung.detectedKind = DriveKind::ssd;
    samsung.manufacturer = Manufacturer::samsung;
    samsung.suggestedIcon = IconStyle::t7Shield;
    MountedVolume plain;
    plain.uuid = "P";
    plain.name = "Untitled";
    plain.capacity = 64'000'000'000;
    MountedVolume card;
    card.uuid = "C";
    card.name = "A camera card whose volume name is long enough to wrap onto a second line here";
    card.capacity = 256'000'000'000;
    card.filesystem = "exFAT";
    card.detectedKind = DriveKind::ssd;
    card.suggestedIcon = IconStyle::sd;
    card.manufacturer = Manufacturer::sandisk;
    for (const MountedVolume& v : {samsung, plain, card}) {
        auto* row = new UnarchivedRow(v, window);
        row->setFixedSize(620, row->heightForWidth(620));
        column->addWidget(row);
    }
    return window;
}

// The drive browser header's actions: idle with its settings button, scanning with the progress
// bar; the scan controls of the placeholder, idle, offline and scanning.
CK_SCENE(drive_header_actions)
{
    auto* window = new QWidget;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    const Drive d = drive(1, "Photos", IconStyle::t7, Manufacturer::samsung);
    for (const bool scanning : {false, true}) {
        auto* actions = new DriveActions(false, 30, true, window);
        actions->setOnSettings([] {});
        actions->setDrive(d);
        actions->setConnected(true);
        actions->setScanning(scanning);
        actions->setProgress(ScanProgress{4321, 80, 560'000'000'000, "DCIM", 0});
        column->addWidget(actions, 0, Qt::AlignLeft);
    }
    auto* indeterminate = new DriveActions(false, 30, true, window);
    Drive empty = d;
    empty.used = 0;
    indeterminate->setOnSettings([] {});
    indeterminate->setDrive(empty);
    indeterminate->setConnected(true);
    indeterminate->setScanning(true);
    column->addWidget(indeterminate, 0, Qt::AlignLeft);
    for (const int state : {0, 1, 2}) {
        auto* controls = new ScanControls(window);
        controls->setDrive(neverScanned());
        controls->setConnected(state != 1);
        controls->setScanning(state == 2);
        controls->setProgress(ScanProgress{12345, 80, 150'000'000'000, "DCIM", 0});
        column->addWidget(controls, 0, Qt::AlignLeft);
    }
    return window;
}

// Figures no drive has, from a catalog edited by hand: a negative size and count, a last scan in
// no year a date text shows, no name at all; beside a drive whose figures stand at the 64-bit bound
// where sums stop, which read as unknown too (as a row and as a card).
CK_SCENE(drive_cards_unknown_figures)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    const int w = cellWidth(1.0);
    Drive broken = drive(7, "Broken", IconStyle::auto_, Manufacturer::seagate);
    broken.kind = DriveKind::hdd;
    broken.capacity = -5;
    broken.used = -10;
    broken.totalSize = -100;
    broken.fileCount = -7;
    broken.lastScanAt = Date{1e300};
    place<DriveCard>(host, grid, 0, 0, 1.0, w, broken, false);
    Drive nameless = drive(8, "", IconStyle::auto_, std::nullopt);
    nameless.volumeUUID = "3f2a9c4e-1b7d-4e0a-9c55-2d8e6f1a0b3c";
    nameless.lastScanAt = Date{Date::distantPast().secondsSince1970};
    place<DriveCard>(host, grid, 0, 1, 1.0, w, nameless, true);
    Drive full = drive(9, "Full", IconStyle::auto_, std::nullopt);
    full.fileCount = std::numeric_limits<int64_t>::max();
    full.capacity = std::numeric_limits<int64_t>::max();
    full.used = std::numeric_limits<int64_t>::max();
    full.totalSize = std::numeric_limits<int64_t>::max();
    auto* row = place<DriveRow>(host, grid, 1, 0, 1.0, 2 * w + 12, full, true);
    grid->addWidget(row, 1, 0, 1, 2, Qt::AlignTop);
    // Its card too, whose status line has room for the count: at the bound, no figure either.
    place<DriveCard>(host, grid, 2, 0, 1.0, w, full, true);
    return host;
}

// A drive of 57.38 MB with 4.7 MB in use whose stored figures were left at the 64-bit bound: all
// of them, only its index's total, only its capacity. Connected (above) its volume's figures stand
// in for them; offline (below) each reads unknown and fills no bar. Last, the list row of the
// connected drive with all of them at the bound.
CK_SCENE(drive_cards_bound_figures)
{
    auto* host = new ShadowHost;
    QGridLayout* grid = gridOf(host);
    const int w = cellWidth(1.0);
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    const Drive::Space live{57'380'864, 4'700'160};
    Drive scratch = drive(10, "Scratch", IconStyle::auto_, std::nullopt);
    scratch.capacity = live.capacity;
    scratch.used = live.used;
    scratch.totalSize = 4'200'000;
    scratch.fileCount = 23;
    Drive all = scratch;
    all.capacity = all.used = all.totalSize = all.fileCount = all.folderCount = top;
    Drive total = scratch;
    total.totalSize = top;
    Drive capacity = scratch;
    capacity.capacity = top;
    int column = 0;
    for (const Drive& d : {all, total, capacity}) {
        place<DriveCard>(host, grid, 0, column, 1.0, w, d, true)->setLiveSpace(live);
        place<DriveCard>(host, grid, 1, column, 1.0, w, d, false);
        ++column;
    }
    auto* row = place<DriveRow>(host, grid, 2, 0, 1.0, 3 * w + 24, all, true);
    row->setLiveSpace(live);
    grid->addWidget(row, 2, 0, 1, 3, Qt::AlignTop);
    return host;
}
