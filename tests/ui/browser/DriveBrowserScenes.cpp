// Scenes of the drive browser for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "core/ThumbnailImageCache.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/browser/ColumnsState.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DriveColumnsView.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/GalleryView.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>

#include <QItemSelectionModel>
#include <QPainter>

#include <functional>
#include <limits>

#include <string>

namespace {

// A camera card "Card 1" with a folder of photos, clips and documents, some of them with names
// that test the table: markup, an ampersand, bytes that are not UTF-8 with a line break, a
// direction override and a very long name.
class BrowserWorld : public SceneWorld {
public:
    BrowserWorld(bool connected, bool scanned)
    {
        MountedVolume v;
        v.uuid = "CARD-1";
        v.name = "Card 1";
        v.url = "/run/media/u/Card 1";
        v.capacity = 128'000'000'000;
        v.available = 40'000'000'000;
        v.filesystem = "exFAT";
        v.detectedKind = DriveKind::ssd;
        v.suggestedIcon = IconStyle::sd;
        driveId = db->addDrive(v, Manufacturer::sandisk, std::nullopt);
        if (connected)
            watcher.mountedAtStart.push_back(v);
        if (scanned)
            fill();
        start();
    }

    int64_t entry(std::optional<int64_t> parent, const std::string& name, bool isDir, int64_t size,
                  int64_t items = 0, std::optional<double> created = 1717400000.0, const char* uti = nullptr,
                  const char* kind = "Document")
    {
        int64_t id = 0;
        db->sync([&] {
            db->connection().run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count, "
                                 "created, modified, uti, kind_desc) VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 {driveId, parent ? SQLValue(*parent) : SQLValue(), name, isDir, size, items,
                                  created ? SQLValue(*created) : SQLValue(), created ? *created + 3600 * 5 : 1717500000.0,
                                  uti ? SQLValue(std::string(uti)) : SQLValue(), std::string(kind)});
            id = db->connection().lastInsertRowId();
        });
        return id;
    }

    void fill()
    {
        root = entry(std::nullopt, "Card 1", true, 86'000'000'000, 1480, 1700000000.0, "public.volume", "Volume");
        dcim = entry(root, "DCIM", true, 61'000'000'000, 1200, 1700000000.0, "inode/directory", "Folder");
        entry(root, "PRIVATE", true, 25'000'000'000, 280, 1700000000.0, "inode/directory", "Folder");
        canon = entry(dcim, "100CANON", true, 48'200'000'000, 940, 1712000000.0, "inode/directory", "Folder");
        entry(dcim, "Zebra", true, 3'100'000, 2, std::nullopt, "inode/directory", "Folder");
        photos.push_back(entry(dcim, "IMG_0001.JPG", false, 8'400'000, 0, 1717400000.0, "image/jpeg", "JPEG image"));
        photos.push_back(entry(dcim, "IMG_0002.JPG", false, 7'900'000, 0, 1717400100.0, "image/jpeg", "JPEG image"));
        photos.push_back(entry(dcim, "apple.jpg", false, 2'100'000, 0, 1717400200.0, "image/jpeg", "JPEG image"));
        entry(dcim, "<b>x</b>.jpg", false, 1'300'000, 0, 1717400300.0, "image/jpeg", "JPEG image");
        entry(dcim, "Tom & Jerry.mov", false, 1'800'000'000, 0, 1717400400.0, "video/quicktime", "QuickTime video");
        entry(dcim, std::string("a\xFF\nb.txt"), false, 2'400, 0, std::nullopt, "text/plain", "Plain text document");
        entry(dcim, "\xE2\x80\xAEgnp.exe", false, 44'000, 0, 1717400500.0, nullptr, "Document");
        entry(dcim, "A very long name of a holiday clip exported twice for the family archive.mp4", false,
              950'000'000, 0, 1717400600.0, "video/mp4", "MPEG-4 video");
        db->sync([&] {
            db->connection().run("UPDATE drives SET snapshot=1, root_id=?, last_scan_at=1717500000, file_count=1480, "
                                 "folder_count=40, total_size=86000000000 WHERE id=?",
                                 {root, driveId});
        });
    }

    // A picture in the thumbnail cache for each photo, as the engine leaves them.
    void pictures()
    {
        const QColor colours[] = {QColor(70, 130, 180), QColor(200, 120, 60), QColor(90, 160, 90)};
        const std::string paths[] = {"DCIM/IMG_0001.JPG", "DCIM/IMG_0002.JPG", "DCIM/apple.jpg"};
        for (int i = 0; i < 3; ++i) {
            QImage picture(256, 171, QImage::Format_RGB32);
            picture.fill(colours[i]);
            QPainter painter(&picture);
            painter.fillRect(QRect(0, 110, 256, 61), colours[i].darker(160));
            painter.setBrush(QColor(250, 230, 120));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(190, 50), 26, 26);
            painter.end();
            ThumbnailImageCache& cache = state->thumbnailImageCache();
            cache.insert(ThumbnailImageCache::key("CARD-1", paths[i]), picture, cache.generation());
        }
    }

    int64_t driveId = 0, root = 0, dcim = 0, canon = 0;
    std::vector<int64_t> photos;
};

// The browser of the card in a window of the main window's detail size; the world goes with it.
DriveBrowserView* browserOf(BrowserWorld* world)
{
    auto* view = new DriveBrowserView(*world->state, *world->state->drive(world->driveId));
    world->setParent(view);
    view->resize(1100, 700);
    waitUntil([&] { return !view->browser().isLoading(); });
    return view;
}

// DCIM open with two rows selected, at the zoom given; `more` adds its entries first.
QWidget* detailAt(double scale, bool connected = true, const std::function<void(BrowserWorld&)>& more = {})
{
    auto* world = new BrowserWorld(connected, true);
    if (more)
        more(*world);
    world->settings->setValue(DriveBrowser::scaleKey, scale);
    world->pictures();
    DriveBrowserView* view = browserOf(world);
    DriveBrowser& browser = view->browser();
    browser.open(*world->db->entry(world->dcim));
    waitUntil([&] { return !browser.isLoading(); });
    browser.setSelection({world->photos[0], world->photos[2]});
    DetailTable* table = view->table();
    QItemSelection rows;
    for (const int64_t id : {world->photos[0], world->photos[2]}) {
        const int row = *browser.row(id);
        rows.select(table->model()->index(row, 0), table->model()->index(row, 4));
    }
    table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    return view;
}

} // namespace

CK_SCENE(browser_detail)
{
    return detailAt(1.0);
}

// The dates of the table as the C locale, American English and German write them, one of them as
// wide as a date gets (a two-digit day and hour, the last minute of an hour, after noon).
QWidget* detailIn(const QLocale& locale)
{
    const QLocale before;
    QLocale::setDefault(locale);
    QWidget* view = detailAt(1.0, true, [](BrowserWorld& world) {
        // Modified five hours after it was made: 12:59 PM.
        const double made = double(QDateTime(QDate(2026, 12, 27), QTime(7, 59)).toSecsSinceEpoch());
        world.entry(world.dcim, "Year end.mov", false, 640'000'000, 0, made, "video/quicktime", "QuickTime video");
    });
    QObject::connect(view, &QObject::destroyed, [before] { QLocale::setDefault(before); });
    return view;
}

CK_SCENE(browser_dates_c)
{
    return detailIn(QLocale::c());
}

CK_SCENE(browser_dates_en_us)
{
    return detailIn(QLocale(QStringLiteral("en_US")));
}

CK_SCENE(browser_dates_de_de)
{
    return detailIn(QLocale(QStringLiteral("de_DE")));
}

CK_SCENE(browser_detail_small)
{
    return detailAt(0.75);
}

CK_SCENE(browser_detail_large)
{
    return detailAt(1.6);
}

CK_SCENE(browser_detail_offline)
{
    return detailAt(1.0, false);
}

namespace {

// The card's capacity and index total stored at the 64-bit bound: connected, the size bars
// measure against its volume's capacity, as its header reads; offline nothing gives a scale and
// they stay empty.
QWidget* detailAtTheBound(bool connected)
{
    return detailAt(1.0, connected, [](BrowserWorld& world) {
        world.db->sync([&] {
            world.db->connection().run(
                "UPDATE drives SET capacity=?, total_size=? WHERE id=?",
                {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), world.driveId});
        });
        world.state->reloadDrives();
    });
}

} // namespace

CK_SCENE(browser_detail_bound_connected)
{
    return detailAtTheBound(true);
}

CK_SCENE(browser_detail_bound_offline)
{
    return detailAtTheBound(false);
}

CK_SCENE(browser_deep_path)
{
    auto* world = new BrowserWorld(true, true);
    std::vector<Entry> path{*world->db->entry(world->root), *world->db->entry(world->dcim)};
    int64_t parent = world->dcim;
    const char* names[] = {"Projects", "2024", "Client & Co", "Wedding <final>", "Exports", "Web", "Small"};
    for (const char* name : names) {
        parent = world->entry(parent, name, true, 1'000'000'000, 20, 1717400000.0, "inode/directory", "Folder");
        path.push_back(*world->db->entry(parent));
    }
    world->entry(parent, "IMG_9001.jpg", false, 420'000, 0, 1717400000.0, "image/jpeg", "JPEG image");
    DriveBrowserView* view = browserOf(world);
    view->browser().navigate(path);
    waitUntil([&] { return !view->browser().isLoading(); });
    return view;
}

// A label of 250 bytes in the header and the path bar of a browser as wide as a 1024-pixel
// screen's window leaves it: shortened in its middle, both ends in sight.
CK_SCENE(browser_long_label)
{
    auto* world = new BrowserWorld(true, true);
    world->db->sync([&] {
        world->db->connection().run("UPDATE drives SET label=? WHERE id=?",
                                    {"Start" + std::string(242, 'n') + "End", world->driveId});
    });
    world->state->reloadDrives();
    DriveBrowserView* view = browserOf(world);
    view->resize(800, 560);
    return view;
}

CK_SCENE(browser_placeholder_online)
{
    return browserOf(new BrowserWorld(true, false));
}

CK_SCENE(browser_placeholder_offline)
{
    return browserOf(new BrowserWorld(false, false));
}

namespace {

// DCIM open in the gallery at a thumbnail size and zoom, the first photo selected and the
// second hovered.
QWidget* galleryAt(const char* size, double scale)
{
    auto* world = new BrowserWorld(true, true);
    world->settings->setValue(QStringLiteral("thumbsSize"), QString::fromLatin1(size));
    world->settings->setValue(DriveBrowser::scaleKey, scale);
    world->settings->setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    world->pictures();
    DriveBrowserView* view = browserOf(world);
    DriveBrowser& browser = view->browser();
    browser.open(*world->db->entry(world->dcim));
    waitUntil([&] { return !browser.isLoading(); });
    browser.setSelection({world->photos[0]});
    view->show();
    QApplication::processEvents();
    GalleryView* gallery = view->gallery();
    if (const std::optional<QRectF> tile = gallery->tileRect(world->photos[1])) {
        const QPointF at = tile->center();
        QMouseEvent move(QEvent::MouseMove, at, gallery->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(gallery->viewport(), &move);
    }
    return view;
}

} // namespace

CK_SCENE(browser_gallery_small)
{
    return galleryAt("s", 0.75);
}

CK_SCENE(browser_gallery)
{
    return galleryAt("m", 1.0);
}

CK_SCENE(browser_gallery_large)
{
    return galleryAt("l", 1.6);
}

// One zoom step in the gallery: the pictures drawn from their fits at the former zoom, as the
// frames of a zoom show them until it rests.
CK_SCENE(browser_gallery_zoom_step)
{
    QWidget* shown = galleryAt("m", 1.0);
    auto* view = static_cast<DriveBrowserView*>(shown);
    view->gallery()->viewport()->repaint();
    view->browser().zoom(0.3);
    return view;
}

// The preview of a photo open over the gallery.
CK_SCENE(browser_gallery_preview)
{
    auto* world = new BrowserWorld(true, true);
    world->settings->setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    world->pictures();
    DriveBrowserView* view = browserOf(world);
    DriveBrowser& browser = view->browser();
    browser.open(*world->db->entry(world->dcim));
    waitUntil([&] { return !browser.isLoading(); });
    view->show();
    QApplication::processEvents();
    view->gallery()->showPreview(*browser.entry(world->photos[2]));
    waitUntil([&] { return !view->gallery()->previewPopup() || view->gallery()->previewPopup()->isVisible(); });
    return view;
}

namespace {

// The browser in columns, tinted with the window's accent as the main window tints its content.
DriveBrowserView* columnsOf(BrowserWorld* world)
{
    world->settings->setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    DriveBrowserView* view = browserOf(world);
    QPalette tint = view->palette();
    tint.setColor(QPalette::Highlight, ThemeColors::current().accent.resolve(std::optional<Appearance>()));
    tint.setColor(QPalette::HighlightedText, QColor(0x16, 0x16, 0x18));
    view->setPalette(tint);
    return view;
}

// The column browser of the card: three
// folder columns (the root, DCIM, 100CANON) and the information column of a photo in 100CANON.
QWidget* columnsAt(double scale, bool connected)
{
    auto* world = new BrowserWorld(connected, true);
    world->settings->setValue(DriveBrowser::scaleKey, scale);
    const int64_t photo = world->entry(world->canon, "IMG_4000 taken on the first morning of the trip.JPG", false,
                                       6'200'000, 0, std::nullopt, "image/jpeg", "JPEG image");
    world->pictures();
    QImage picture(256, 171, QImage::Format_RGB32);
    picture.fill(QColor(120, 90, 160));
    ThumbnailImageCache& cache = world->state->thumbnailImageCache();
    cache.insert(ThumbnailImageCache::key("CARD-1", "DCIM/100CANON/IMG_4000 taken on the first morning of the trip.JPG"),
                 picture, cache.generation());
    DriveBrowserView* view = columnsOf(world);
    ColumnsState& columns = view->columnsView()->columnsState();
    columns.select(*world->db->entry(world->dcim), 0);
    columns.select(*world->db->entry(world->canon), 1);
    columns.select(*world->db->entry(photo), 2);
    waitUntil([&] { return !columns.isLoading(); });
    view->show();
    QApplication::processEvents();
    return view;
}

} // namespace

CK_SCENE(browser_columns_small)
{
    return columnsAt(0.75, true);
}

CK_SCENE(browser_columns)
{
    return columnsAt(1.0, true);
}

CK_SCENE(browser_columns_large)
{
    return columnsAt(1.6, true);
}

CK_SCENE(browser_columns_offline_small)
{
    return columnsAt(0.75, false);
}

CK_SCENE(browser_columns_offline)
{
    return columnsAt(1.0, false);
}

CK_SCENE(browser_columns_offline_large)
{
    return columnsAt(1.6, false);
}

// An empty folder selected in the root column.
CK_SCENE(browser_columns_empty)
{
    auto* world = new BrowserWorld(true, true);
    const int64_t empty = world->entry(world->root, "Empty", true, 0, 0, 1717400000.0, "inode/directory", "Folder");
    DriveBrowserView* view = columnsOf(world);
    ColumnsState& columns = view->columnsView()->columnsState();
    columns.select(*world->db->entry(empty), 0);
    waitUntil([&] { return !columns.isLoading(); });
    view->show();
    QApplication::processEvents();
    return view;
}
