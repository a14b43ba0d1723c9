#include "ui/window/ContentView.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ContentViewTest : public testing::Test {
protected:
    ContentViewTest()
        : m_db(Database::open(m_dir.filePath(QStringLiteral("catalog")).toStdString()))
        , m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
        , m_state(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler, m_clock, m_settings, m_scanner})
    {
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    Settings m_settings;
    FakeVolumeEvents m_watcher;
    FakeVolumeAccess m_access;
    FakePrompts m_prompts;
    FakeScheduler m_scheduler;
    FakeClock m_clock;
    FakeScanner m_scanner;
    AppState m_state;
};

TEST_F(ContentViewTest, AnErrorMessageShowsUntilOkClearsIt)
{
    MainWindow window(&m_state);
    window.show();
    auto* view = qobject_cast<ContentView*>(window.centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->errorAlert(), nullptr);

    m_state.setErrorMessage(QStringLiteral("Database error: disk I/O error"));
    QMessageBox* alert = view->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(alert->text(), QStringLiteral("Database error: disk I/O error"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);

    // A newer message replaces the text in the same alert.
    m_state.setErrorMessage(QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));
    EXPECT_EQ(view->errorAlert(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));

    QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(m_state.errorMessage(), std::nullopt);
    QTest::qWait(0);
    EXPECT_EQ(view->errorAlert(), nullptr);
}

} // namespace
