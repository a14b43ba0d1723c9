/*
 * Gives the overview's widget tests a coordinator over a real catalog and a shown DrivesGridView.
 * A test calls startWith() first, then show(), since the view is built on the state. Groups go
 * straight into the database through group() and reach the state on reload(). Stored renames can
 * be counted by triggers, and TearDown() takes the parts down in the reverse order of their
 * making.
 */
#pragma once

#include "SteppedScanner.h"
#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "support/Numbered.h"
#include "ui/window/DrivesGridView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// A coordinator over drives "Disk1" … in a real catalog, and the overview shown in a window.
class OverviewFixture : public CoordinatorFixture {
protected:
    void TearDown() override
    {
        // The window goes first because its view refers to the state. A task that does not end is
        // reported without stopping here, so the base's TearDown() still runs.
        window.reset();
        scanner.fail("torn down");
        EXPECT_TRUE(endCoordinator(state)) << "a background task did not end";
        CoordinatorFixture::TearDown();
    }

    // The first `mounted` drives connected.
    void startWith(int drives, int mounted = 0)
    {
        for (int i = 1; i <= drives; ++i) {
            const MountedVolume v = volume(numbered("U", i), numbered("Disk", i));
            ids.push_back(m_db->addDrive(v, v.manufacturer, std::nullopt));
            if (i <= mounted)
                m_watcher.mountedAtStart.push_back(v);
        }
        m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        // The drives, the mounted volumes and the thumbnail setting are in place before this
        // point, so the coordinator finds them when it starts.
        state = std::make_unique<AppState>(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler,
                                                              m_clock, *m_settings, scanner, m_thumbs, m_ejector,
                                                              m_loginItem, catalogFolder(), BackgroundPriority::even});
        settle();
    }

    // Puts the drives at `positions` into a new group; gives its id.
    int64_t group(const std::string& name, const std::vector<int> positions)
    {
        // Positions count from 0 into ids, so position 0 is the drive numbered 1. This writes to
        // the database alone; call reload() for the state to see it.
        const int64_t id = m_db->createGroup(name);
        for (const int at : positions)
            m_db->setGroup(ids[size_t(at)], id);
        return id;
    }
    void reload()
    {
        state->reloadGroups();
        state->reloadDrives();
        settle();
    }

    // From here on, every stored rename of a group or of the main section is counted.
    void countRenames()
    {
        m_db->sync([&] {
            // The main section's name is a row of meta that may not exist yet: its first storing
            // is an insert and a later one can be an update, hence two triggers for it. Call this
            // once per test, as the table can be created only once.
            m_db->connection().exec("CREATE TABLE renames(what TEXT);"
                                    "CREATE TRIGGER group_renamed AFTER UPDATE OF name ON drive_groups "
                                    "BEGIN INSERT INTO renames VALUES('group'); END;"
                                    "CREATE TRIGGER main_inserted AFTER INSERT ON meta WHEN NEW.key='mainGroupName' "
                                    "BEGIN INSERT INTO renames VALUES('main'); END;"
                                    "CREATE TRIGGER main_updated AFTER UPDATE ON meta WHEN NEW.key='mainGroupName' "
                                    "BEGIN INSERT INTO renames VALUES('main'); END;");
        });
    }
    int64_t renames()
    {
        // Needs countRenames() before it, which creates the table.
        return m_db->sync([&] { return m_db->connection().scalar("SELECT COUNT(*) FROM renames").value_or(0); });
    }

    DrivesGridView& show(int width = 800, int height = 600)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        quickLook = std::make_unique<QuickLook>(state.get(), window.get());
        // The window owns the view as its child; the reference returned is good until the window
        // is replaced or torn down.
        view = new DrivesGridView(*state, quickLook.get(), window.get());
        layout->addWidget(view);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), failureBoundMs));
        settle();
        return *view;
    }

    // Presses on `widget` at `start` and moves the drag distance: where a drag begins.
    static void pressAndMoveToDrag(QWidget* widget, QPoint start)
    {
        // The button stays down: no release is sent.
        QTest::mousePress(widget, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(QApplication::startDragDistance() + 2, 0)),
                         QPointF(widget->mapToGlobal(start)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Declared before the state, which holds on to it, so it is destroyed after the state.
    SteppedScanner scanner;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QuickLook> quickLook;
    DrivesGridView* view = nullptr;
    std::vector<int64_t> ids;
};
