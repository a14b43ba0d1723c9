// One drive's storage bar for the screenshot program: its splits, its edge cases, the legend as a
// row and as a grid, and its bubbles.

#include "support/FailureBound.h"
#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "platform/WindowCompositing.h"
#include "ui/insights/DriveStorageBar.h"
#include "ui/insights/SegmentBar.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int64_t barSceneTB = 1'000'000'000'000;
constexpr int64_t barSceneGB = 1'000'000'000;

// A window on the browser's background holding one bar.
class BarSceneHost : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
    }
};

struct BarScene {
    // Bytes of images, videos, audio, documents, archives, other.
    std::array<int64_t, 6> bytes{};
    int64_t capacity = 2 * barSceneTB;
    // Bytes in use on the volume; what the index does not hold of them is blocked.
    int64_t used = 0;
    int width = 640;
};

// The bar of a scanned 2 TB drive whose split is in the coordinator's cache already, as when a
// drive is opened again; its load finds the same.
struct BarShown {
    QWidget* window = nullptr;
    DriveStorageBar* bar = nullptr;
    SceneWorld* world = nullptr;
};

BarShown storageBarScene(const BarScene& scene)
{
    static const char* const identifiers[] = {"image/jpeg",      "video/mp4",       "audio/mpeg",
                                              "application/pdf", "application/zip", ""};
    auto* world = new SceneWorld;
    const int64_t id = world->addSampleDrive(0, false);
    AppState& state = world->start();
    std::vector<FileTypeTotal::TypeRow> rows;
    int64_t indexed = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (scene.bytes[i] > 0)
            rows.push_back({identifiers[i], 1, scene.bytes[i]});
        indexed += scene.bytes[i];
    }
    state.setDriveFileTypes(id, FileTypeTotal::byCategory(rows), state.analysisGeneration());
    Drive drive = *state.drive(id);
    drive.capacity = scene.capacity;
    drive.used = std::max(scene.used, indexed);
    drive.totalSize = indexed;
    drive.lastScanAt = Date{1'700'000'000};

    auto* host = new BarSceneHost;
    world->setParent(host);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(24, 14, 24, 14);
    auto* bar = new DriveStorageBar(state, drive, host, [rows](int64_t) { return rows; });
    column->addWidget(bar);
    column->addStretch(1);
    host->setFixedWidth(scene.width);
    host->resize(scene.width, host->heightForWidth(scene.width) + 90);
    host->show();
    if (!QTest::qWaitForWindowExposed(host, failureBoundMs))
        qWarning("the scene's window was not exposed");
    QElapsedTimer timer;
    timer.start();
    while (bar->totals().empty() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return {host, bar, world};
}

QWidget* storageBarShown(const BarScene& scene)
{
    return storageBarScene(scene).window;
}

// The bar with the bubble of one of its rectangles open: segment `segment`, or the available
// space when there is no such segment.
QWidget* storageBarBubble(const BarScene& scene, std::size_t segment)
{
    const bool composites = true;
    WindowCompositing::override(&composites);
    const BarShown shown = storageBarScene(scene);
    SegmentBar* row = shown.bar->bar();
    const QRectF target = row->segmentTarget(segment).isEmpty() ? row->availableTarget() : row->segmentTarget(segment);
    const QPointF at = target.center();
    QMouseEvent move(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    static_cast<FakeScheduler&>(*shown.world->scheduler).fireAfter(550);
    WindowCompositing::override(nullptr);
    return shown.window;
}

// Six categories and blocked space larger than each of them.
BarScene sixAndBlocked(int width)
{
    BarScene scene;
    scene.bytes = {310 * barSceneGB, 240 * barSceneGB, 60 * barSceneGB,
                   35 * barSceneGB,  120 * barSceneGB, 18 * barSceneGB};
    scene.used = 1'200 * barSceneGB;
    scene.width = width;
    return scene;
}

} // namespace

CK_SCENE(storage_bar_one_category)
{
    BarScene scene;
    scene.bytes = {0, 1'100 * barSceneGB, 0, 0, 0, 0};
    return storageBarShown(scene);
}

CK_SCENE(storage_bar_six_and_blocked)
{
    return storageBarShown(sixAndBlocked(820));
}

CK_SCENE(storage_bar_one_byte)
{
    BarScene scene;
    scene.bytes = {0, 0, 0, 1, 0, 0};
    return storageBarShown(scene);
}

CK_SCENE(storage_bar_no_capacity)
{
    BarScene scene;
    scene.bytes = {0, 5 * barSceneGB, 0, 2 * barSceneGB, 0, 0};
    scene.capacity = 0;
    return storageBarShown(scene);
}

CK_SCENE(storage_bar_legend_grid)
{
    return storageBarShown(sixAndBlocked(400));
}

CK_SCENE(storage_bar_bubble_segment)
{
    return storageBarBubble(sixAndBlocked(820), 1);
}

CK_SCENE(storage_bar_bubble_hatch)
{
    return storageBarBubble(sixAndBlocked(820), 6);
}
