// Scenes of the task list for the screenshot program: a real coordinator over a temporary catalog,
// with scans the scene leads and outcomes it records.

#include "ui/shots/Scene.h"

#include "support/CoordinatorHarness.h"
#include "ui/window/NoticeRow.h"
#include "ui/window/ScanStatusBar.h"
#include "ui/window/SteppedScanner.h"
#include "ui/window/TaskPill.h"
#include "ui/window/TaskRowHeader.h"
#include "ui/window/TaskRowView.h"

#include <QEnterEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int64_t gigabyte = 1'000'000'000;

// A window holding one strip over the scene's own coordinator.
class TaskListScene : public QWidget {
public:
    TaskListScene() = default;
    ~TaskListScene() override
    {
        delete m_strip;
        scanner.fail("scene over");
        endCoordinator(m_state);
    }

    // A mounted drive with `used` bytes of 1 TB in use.
    int64_t addDrive(const std::string& name, int64_t used)
    {
        MountedVolume v = CoordinatorHarness::volume("U-" + name, name);
        v.capacity = 1000 * gigabyte;
        v.available = v.capacity - used;
        const int64_t id = harness.m_db->addDrive(v, v.manufacturer, std::nullopt);
        harness.m_watcher.mountedAtStart.push_back(v);
        return id;
    }

    AppState& start()
    {
        harness.m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("true"));
        m_state = std::make_unique<AppState>(AppState::Services{
            *harness.m_db, harness.m_watcher, harness.m_access, harness.m_prompts, harness.m_scheduler, harness.m_clock,
            *harness.m_settings, scanner, harness.m_thumbs, harness.m_ejector, harness.m_loginItem,
            harness.catalogFolder(), BackgroundPriority::even});
        return *m_state;
    }

    void scan(int64_t id, const ScanProgress& progress)
    {
        m_state->startScan(id, true);
        waitUntil([&] { return m_state->scans().contains(id); });
        scanner.report(progress);
        waitUntil([&] { return m_state->scans().at(id) == progress; });
    }
    void outcome(int64_t id, TaskKey::Step step, bool failed, const char* summary)
    {
        m_state->recordOutcome(id, step, {failed, QString::fromUtf8(summary), harness.m_clock.current});
    }

    ScanStatusBar& showStrip()
    {
        setFixedWidth(520);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 24, 0, 0);
        m_strip = new ScanStatusBar(*m_state, 4, this, starts);
        layout->addWidget(m_strip);
        settle();
        fit();
        return *m_strip;
    }
    // As tall as the strip, under a band of the window's background.
    void fit()
    {
        // Shown first, so the strip is laid out at its real width.
        QWidget::show();
        settle();
        setFixedHeight(24 + m_strip->sizeHint().height());
        settle();
    }

    CoordinatorHarness harness;
    SteppedScanner scanner;
    ScanStartStore starts;

private:
    std::unique_ptr<AppState> m_state;
    ScanStatusBar* m_strip = nullptr;
};

void hoverOver(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QEnterEvent enter(at, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &enter);
}

} // namespace

// The notice, four of six rows and "+ 2 more".
CK_SCENE(tasklist_notice_rows)
{
    auto* scene = new TaskListScene;
    const int64_t travel = scene->addDrive("Alpha SSD", 420 * gigabyte);
    const int64_t archive = scene->addDrive("Archive 2019", 610 * gigabyte);
    const int64_t card = scene->addDrive("EOS_DIGITAL", 20 * gigabyte);
    const int64_t backup = scene->addDrive("Backup", 300 * gigabyte);
    AppState& state = scene->start();
    scene->scan(travel, ScanProgress{48213, 1204, 176 * gigabyte, "Photos/2024", 0});
    scene->outcome(archive, TaskKey::Step::scan, false, "212,904 files");
    scene->outcome(archive, TaskKey::Step::thumbnails, false, "3,120 thumbnails");
    scene->outcome(card, TaskKey::Step::scan, true, "The drive could not be read.");
    scene->outcome(backup, TaskKey::Step::scan, false, "1,024 files");
    state.setThumbNotice(QStringLiteral("Thumbnail storage is full (20 GB). Raise the limit in Settings › Thumbnails "
                                        "to continue."));
    scene->showStrip();
    return scene;
}

// An opened running scan: five details and its links.
CK_SCENE(tasklist_scan_open)
{
    auto* scene = new TaskListScene;
    const int64_t id = scene->addDrive("Travel SSD", 640 * gigabyte);
    scene->harness.m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
    AppState& state = scene->start();
    state.setSelection(SidebarItem::overview());
    // Measured from a minute ago: 12 GB since, 328 GB to go.
    scene->starts.remember(id, {Date{scene->harness.m_clock.current.secondsSince1970 - 60}, 300 * gigabyte});
    scene->scan(id, ScanProgress{48213, 1204, 312 * gigabyte, "Photos/2024/Iceland — Ring Road", 0});
    ScanStatusBar& bar = scene->showStrip();
    bar.rows().at(0)->setOpen(true);
    scene->fit();
    return scene;
}

// A failed scan of a connected drive, opened, with the pointer over its retry pill.
CK_SCENE(tasklist_failed_hover)
{
    auto* scene = new TaskListScene;
    const int64_t id = scene->addDrive("EOS_DIGITAL", 20 * gigabyte);
    scene->start();
    scene->outcome(id, TaskKey::Step::scan, true, "The drive could not be read. Check that it is still connected.");
    ScanStatusBar& bar = scene->showStrip();
    TaskRowView* row = bar.rows().at(0);
    row->setOpen(true);
    hoverOver(row);
    hoverOver(row->header()->pill());
    scene->fit();
    return scene;
}

// Finished rows: the check-mark badges with "Completed".
CK_SCENE(tasklist_done)
{
    auto* scene = new TaskListScene;
    const int64_t id = scene->addDrive("Archive 2019", 610 * gigabyte);
    scene->start();
    scene->outcome(id, TaskKey::Step::scan, false, "212,904 files");
    scene->outcome(id, TaskKey::Step::thumbnails, false, "3,120 thumbnails");
    scene->showStrip();
    return scene;
}

// A scan of a drive whose used space is unknown: the spinner, and the waiting thumbnails row.
CK_SCENE(tasklist_spinner)
{
    auto* scene = new TaskListScene;
    const int64_t id = scene->addDrive("New Volume", 0);
    scene->start();
    scene->scan(id, ScanProgress{312, 18, 84'000'000, "DCIM", 0});
    scene->showStrip();
    return scene;
}
