/*
 * Checks the rules for picking a decode mode, accepting a pixel aspect and locating the library
 * folder, then the r3d_ functions where they have to fail. The rules are plain calls compared with
 * tables of expected values. Each r3d_init call runs in the child process of a death test, so its
 * once-per-process result cannot reach the other tests, and r3d_first_frame is called here with no
 * r3d_init before it.
 */
#include "thumbnails/bridge/FirstFrame.h"
#include "thumbnails/bridge/R3DRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

TEST(R3DRules, TheSmallestModeStillAsWideAsTheThumbnailIsChosen)
{
    struct Case {
        int fullWidth;
        int maxSize;
        R3DRules::DecodeMode mode;
    };
    const Case cases[] = {
        {8192, 256, R3DRules::sixteenth}, // 512 ≥ 256
        {4096, 256, R3DRules::sixteenth}, // exactly 256
        {4096, 512, R3DRules::eighth},    {3072, 512, R3DRules::quarter}, // 192 and 384 are too small, 768 is not
        {6144, 2048, R3DRules::half},     {512, 512, R3DRules::half}, // nothing qualifies: 1/2, giving 256
    };
    for (const Case& c : cases)
        EXPECT_EQ(R3DRules::decodeMode(c.fullWidth, c.maxSize), c.mode) << c.fullWidth << " at " << c.maxSize;
    EXPECT_EQ(R3DRules::sixteenth.code, 0x44535247u);
    EXPECT_EQ(R3DRules::half.code, 0x44485247u);
}

TEST(R3DRules, OnlyAPixelAspectStrictlyBetweenAFifthAndFiveIsBelieved)
{
    struct Case {
        float ratio;
        bool accepted;
    };
    // Both limits are themselves refused. NaN makes every ordered comparison false, so a check
    // written as "refuse if too low or too high" would let it through.
    const Case cases[] = {
        {1.0f, true},
        {2.0f, true},
        {0.21f, true},
        {4.99f, true},
        {0.2f, false},
        {5.0f, false},
        {0.0f, false},
        {-1.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R3DRules::acceptsPixelAspect(c.ratio), c.accepted) << c.ratio;
}

TEST(R3DRules, ThePrivateLibraryFolderLiesBesideTheProgram)
{
    const std::string folder = R3DRules::privateLibraryFolder();
    EXPECT_EQ(folder.back(), '/');
    // cleanPath resolves the ".." and drops a trailing slash, so one is added back before
    // comparing.
    EXPECT_EQ(QString::fromStdString(folder),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/cairnkeeper") + "/");
}

// The initialisation is once per process, so each case runs in a process of its own.
using R3DBridgeDeathTest = testing::Test;

TEST_F(R3DBridgeDeathTest, AFailedFirstInitialisationStaysFailed)
{
    // The child answers through its exit status, because a failed expectation inside it would not
    // be recorded in the parent.
    EXPECT_EXIT(
        {
            QTemporaryDir empty;
            QTemporaryDir other;
            QFile::copy(QStringLiteral("/bin/true"), other.filePath(QStringLiteral("REDR3D-x64.so")));
            const int first = r3d_init((empty.path().toStdString() + "/").c_str());
            const int later = r3d_init((other.path().toStdString() + "/").c_str());
            std::exit(first == -1 && later == -1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(R3DBridgeDeathTest, ARelativeFolderIsNeverSearched)
{
    EXPECT_EXIT({ std::exit(r3d_init("lib/") == -1 && r3d_init(nullptr) == -1 ? 0 : 1); }, testing::ExitedWithCode(0),
                "");
}

TEST(R3DBridge, NoClipIsDecodedAndTheOutputsAreClearedFirst)
{
    // Only lends a non-null address, so that clearing the pointer shows; it is never to be freed.
    uint8_t stale = 0;
    uint8_t* buffer = &stale;
    int width = 0;
    int height = 0;
    float aspect = 3.0f;
    EXPECT_EQ(r3d_first_frame("/clip.R3D", 256, &buffer, &width, &height, &aspect), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(aspect, 1.0f);
    // The first call left null and 1.0, which would satisfy the second round of checks even if
    // nothing were cleared.
    buffer = &stale;
    aspect = 3.0f;
    EXPECT_EQ(r3d_first_frame(nullptr, 0, &buffer, &width, &height, &aspect), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(aspect, 1.0f);
    r3d_free(nullptr);
}

} // namespace
