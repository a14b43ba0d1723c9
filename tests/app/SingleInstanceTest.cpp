/*
 * Exercises the claim on a catalog folder, the local socket through which a second start asks the
 * holder to show its window, and the credits of the about panel. The fixture gives each socket
 * test its own runtime and catalog folders, and points the environment at the former before the
 * test body runs. A claim lasts as long as the object returned by claim(), so the tests steer it
 * through the lifetime of a unique_ptr. The about panel tests need no fixture and compare the
 * credits with what the linked libraries report.
 */
#include "app/AboutPanel.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <future>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include <gtest/gtest.h>

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest()
    {
        // The socket lives in the runtime folder: the test's own.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    std::string folder() const { return m_catalog.path().toStdString(); }

    // Both folders are built before the constructor body, which already reads m_runtime's path,
    // and are deleted with their contents when the fixture ends.
    QTemporaryDir m_runtime;
    QTemporaryDir m_catalog;
};

TEST_F(SingleInstanceTest, ASecondClaimOnTheFolderFailsUntilTheFirstEnds)
{
    std::unique_ptr<SingleInstance> first = SingleInstance::claim(folder());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::claim(folder()), nullptr);
    // Another catalog folder is another instance.
    QTemporaryDir other;
    // The returned pointer is a temporary, so this claim ends with the statement, while `first`
    // keeps holding its own folder.
    EXPECT_NE(SingleInstance::claim(other.path().toStdString()), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::claim(folder()), nullptr);
}

TEST_F(SingleInstanceTest, TheRunningInstanceIsAskedToShowItsWindow)
{
    std::unique_ptr<SingleInstance> first = SingleInstance::claim(folder());
    ASSERT_NE(first, nullptr);
    // On a loaded machine the request can take longer than the program allows either side; the
    // test waits for the answer, bounded only against a hang.
    first->setPeerTimeout(10 * 60 * 1000);
    QSignalSpy shown(first.get(), &SingleInstance::showRequested);
    // askToShow() blocks its caller until an answer or the timeout, so it runs on another thread
    // while this one keeps processing events for the instance. Calling asked.get() straight away
    // would stop the event loop that the answer depends on.
    std::future<bool> asked = std::async(std::launch::async, [this] { return SingleInstance::askToShow(folder(), 60'000); });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoConfirmation)
{
    EXPECT_FALSE(SingleInstance::askToShow(folder(), 200));
}

TEST_F(SingleInstanceTest, SocketIsPrivateAndNamedAfterTheFolder)
{
    const QString path = SingleInstance::socketPath(folder());
    EXPECT_TRUE(path.startsWith(m_runtime.path() + QLatin1Char('/')));
    // A trailing slash must not change the name, or two spellings of one folder would lead to two
    // sockets.
    EXPECT_EQ(path, SingleInstance::socketPath(folder() + "/"));
    QTemporaryDir other;
    EXPECT_NE(path, SingleInstance::socketPath(other.path().toStdString()));
}

TEST(AboutPanel, CreditsNameOnlyWhatIsLinkedWithALicence)
{
    const QStringList credits = AboutPanel::credits();
    ASSERT_FALSE(credits.isEmpty());
    for (const QString& line : credits) {
        EXPECT_TRUE(line.contains(QLatin1String("License")) || line.contains(QLatin1String("public domain"))
                    || line.contains(QLatin1String("GPL")))
            << line.toStdString();
        // No R3D decoder ships.
        EXPECT_FALSE(line.contains(QLatin1String("R3D")) || line.contains(QLatin1String("RED Digital")));
    }
}

TEST(AboutPanel, FFmpegIsCreditedWithTheVersionAndLicenceOfTheBuildInUse)
{
    const QStringList credits = AboutPanel::credits();
    const auto ffmpeg = std::find_if(credits.begin(), credits.end(),
                                     [](const QString& line) { return line.startsWith(QLatin1String("FFmpeg ")); });
    ASSERT_NE(ffmpeg, credits.end());
    // The version is asked of the library at run time, so a text fixed in the credits would fail
    // after an upgrade.
    EXPECT_TRUE(ffmpeg->contains(QString::fromUtf8(av_version_info()))) << ffmpeg->toStdString();
    EXPECT_TRUE(ffmpeg->endsWith(QString::fromUtf8(avcodec_license()))) << ffmpeg->toStdString();
    // Debian configures FFmpeg with --enable-gpl.
    EXPECT_TRUE(ffmpeg->endsWith(QLatin1String("GPL version 2 or later"))) << ffmpeg->toStdString();
    for (const char* library : {"libheif", "x265", "libde265", "LibRaw"}) {
        EXPECT_TRUE(std::any_of(credits.begin(), credits.end(),
                                [&](const QString& line) { return line.startsWith(QLatin1String(library)); }))
            << library;
    }
}

TEST(AboutPanel, TheWholeOfTheWrappedCreditsIsShown)
{
    AboutPanel::show();
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // show() returns nothing, so the dialog is found by its object name among the visible
        // top-level widgets.
        if (w->objectName() == QLatin1String("about") && w->isVisible())
            dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    auto* credits = dialog->findChild<QLabel*>(QStringLiteral("credits"));
    ASSERT_NE(credits, nullptr);
    // heightForWidth() gives the height the wrapped text needs at the current width; a lower label
    // would cut off the last lines.
    EXPECT_GE(credits->height(), credits->heightForWidth(credits->width()));
    dialog->close();
}

} // namespace
