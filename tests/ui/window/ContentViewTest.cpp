#include "ui/window/ContentView.h"

#include "core/TaskBoard.h"

#include "support/CoordinatorHarness.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ContentViewTest = CoordinatorFixture;

TEST_F(ContentViewTest, AnErrorMessageShowsUntilOkClearsIt)
{
    AppState& state = start();
    MainWindow window(&state);
    window.show();
    auto* view = qobject_cast<ContentView*>(window.centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->errorAlert(), nullptr);

    state.setErrorMessage(QStringLiteral("Database error: disk I/O error"));
    QMessageBox* alert = view->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(alert->text(), QStringLiteral("Database error: disk I/O error"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);

    // A newer message replaces the text in the same alert.
    state.setErrorMessage(QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));
    EXPECT_EQ(view->errorAlert(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));

    QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_EQ(view->errorAlert(), nullptr);

    // A message that arrives while the closed alert is still being taken down gets its own.
    state.setErrorMessage(QStringLiteral("Scanning Disk failed: Database error: disk I/O error"));
    QTest::qWait(0);
    ASSERT_NE(view->errorAlert(), nullptr);
    EXPECT_TRUE(view->errorAlert()->isVisible());
    EXPECT_EQ(view->errorAlert()->text(), QStringLiteral("Scanning Disk failed: Database error: disk I/O error"));
}

} // namespace

namespace {

TEST_F(ContentViewTest, ShowingTheWindowStartsThumbnailsAndOffersUnusedStoresOnce)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    markScanned(id);
    m_watcher.mountedAtStart.push_back(v);
    {
        QFile orphan(QString::fromStdString(thumbsFolder() + "/Gone.thumbs"));
        ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    }
    m_thumbs.hold = true;
    AppState& state = start();
    state.setThumbNotice(QStringLiteral("full"));
    MainWindow window(&state);
    window.show();
    EXPECT_TRUE(state.hasThumbnailTask(id));
    EXPECT_EQ(state.thumbNotice(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return m_prompts.unusedAsked.size() == 1; }));
    window.hide();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 1; }));
    settle();
    EXPECT_EQ(m_prompts.unusedAsked.size(), 1u);
}

} // namespace
