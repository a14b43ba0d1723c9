#include "thumbnails/bridge/VideoFirstFrame.h"
#include "thumbnails/bridge/FirstFrame.h"

#include "FfmpegCommand.h"
#include "support/FailureBound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>

namespace {

class VideoFirstFrameTest : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A short clip of FFmpeg's test pattern.
    QString clip(const char* name, const QString& size, const QStringList& extra = {})
    {
        const QString out = path(name);
        EXPECT_TRUE(runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=10:duration=0.3"} +
                              extra + QStringList{"-pix_fmt", "yuv420p", out}));
        return out;
    }

    struct Result {
        int rc = 0;
        int width = 0;
        int height = 0;
    };
    // The budget is the suite's failure bound unless a test sets one: a decode that must succeed
    // may take seconds on a loaded machine.
    static Result firstFrame(const QString& file, int maxSize, int budgetMs = failureBoundMs)
    {
        auto* stale = reinterpret_cast<uint8_t*>(&budgetMs);
        uint8_t* buffer = stale;
        Result r;
        r.rc = vf_first_frame(QFile::encodeName(file).constData(), maxSize, budgetMs, &buffer, &r.width, &r.height);
        EXPECT_EQ(r.rc == 0, buffer != nullptr) << "a failure hands out no buffer";
        EXPECT_NE(buffer, stale);
        vf_free(buffer);
        return r;
    }

    QTemporaryDir m_dir;
};

TEST_F(VideoFirstFrameTest, FramesAreScaledDownToFitWithThePixelAspectApplied)
{
    struct Case {
        const char* name;
        QString size;
        QStringList filters;
        int maxSize;
        int width;
        int height;
    };
    const Case cases[] = {
        {"hd.mp4", "1920x1080", {}, 256, 256, 144},
        {"anamorphic.mp4", "1920x1080", {"-vf", "setsar=4/3"}, 256, 256, 108},
        {"small.mkv", "100x50", {}, 512, 100, 50},
    };
    for (const Case& c : cases) {
        const Result r = firstFrame(clip(c.name, c.size, c.filters), c.maxSize);
        EXPECT_EQ(r.rc, 0) << c.name;
        EXPECT_EQ(r.width, c.width) << c.name;
        EXPECT_EQ(r.height, c.height) << c.name;
    }
}

TEST_F(VideoFirstFrameTest, PixelsAreRedGreenBlueAndOneUnusedByte)
{
    const QString red = path("red.mp4");
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x32:rate=10:duration=0.3", "-pix_fmt", "yuv420p", red}));
    uint8_t* buffer = nullptr;
    int width = 0;
    int height = 0;
    ASSERT_EQ(vf_first_frame(QFile::encodeName(red).constData(), 64, 0, &buffer, &width, &height), 0);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 32);
    const uint8_t* centre = buffer + (16 * 64 + 32) * 4;
    EXPECT_GT(centre[0], 220);
    EXPECT_LT(centre[1], 40);
    EXPECT_LT(centre[2], 40);
    vf_free(buffer);
}

TEST_F(VideoFirstFrameTest, WhatIsNotAReadableVideoFileGivesNoFrame)
{
    const QString good = clip("good.mp4", QStringLiteral("320x240"));
    const std::function<QString()> cases[] = {
        [&] {
            const QString out = path("audio.m4a");
            EXPECT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=duration=0.3", "-c:a", "aac", out}));
            return out;
        },
        [&] {
            QFile in(good);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            QFile out(path("truncated.mp4"));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(in.read(in.size() / 3));
            return out.fileName();
        },
        [&] {
            // Opening a FIFO for reading waits for a writer unless told not to.
            EXPECT_EQ(::mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0600), 0);
            return path("fifo.mp4");
        },
        [&] {
            EXPECT_TRUE(QFile::link(good, path("link.mp4")));
            return path("link.mp4");
        },
        [&] {
            // Read as a concat script, this would open inner.mp4 (found from the current folder,
            // where the program may stand anywhere) and so the clip behind the link.
            EXPECT_TRUE(QFile::link(good, path("inner.mp4")));
            QFile script(path("disguised.mp4"));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("ffconcat version 1.0\nfile inner.mp4\n");
            return script.fileName();
        },
        [&] { return path("missing.mp4"); },
        [&] { return m_dir.path(); },
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    for (const auto& make : cases) {
        const QString file = make();
        EXPECT_EQ(firstFrame(file, 256).rc, -1) << file.toStdString();
    }
    EXPECT_EQ(firstFrame(good, 256).rc, 0);
    QDir::setCurrent(previous);
}

TEST_F(VideoFirstFrameTest, MissingArgumentsFailAtOnceAndClearTheBuffer)
{
    const QByteArray good = QFile::encodeName(clip("good.mp4", QStringLiteral("64x32")));
    int width = -7;
    int height = -7;
    uint8_t stale = 0;
    uint8_t* buffer = &stale;
    EXPECT_EQ(vf_first_frame(nullptr, 256, 0, &buffer, &width, &height), -1);
    EXPECT_EQ(buffer, nullptr);
    buffer = &stale;
    EXPECT_EQ(vf_first_frame(good.constData(), 0, 0, &buffer, &width, &height), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(vf_first_frame(good.constData(), -1, 0, &buffer, &width, &height), -1);
    EXPECT_EQ(vf_first_frame(good.constData(), 256, 0, &buffer, nullptr, &height), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    vf_free(nullptr);
}

TEST_F(VideoFirstFrameTest, ABudgetOfZeroOrLessMeansTheDefault)
{
    const QString good = clip("good.mp4", QStringLiteral("64x32"));
    EXPECT_EQ(firstFrame(good, 64, 0).rc, 0);
    EXPECT_EQ(firstFrame(good, 64, -5).rc, 0);
}

// A clock that moves on by a second every time it is read.
std::atomic<int64_t> g_steppedMs{0};
int64_t steppingClock()
{
    return g_steppedMs += 1000;
}

TEST_F(VideoFirstFrameTest, ABudgetThatRunsOutWhileTheClipIsReadGivesNoFrame)
{
    const QString good = clip("good.mp4", QStringLiteral("64x32"));
    const int fd = ::open(QFile::encodeName(good).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The budget runs out at the first reading of the clock after the deadline was set: the first
    // read of the file.
    EXPECT_FALSE(VideoFirstFrame::fromDescriptor(fd, 64, 1, &steppingClock).has_value());
    // The same clock with room for every reading it is asked for.
    EXPECT_TRUE(VideoFirstFrame::fromDescriptor(fd, 64, 2000000000, &steppingClock).has_value());
    EXPECT_TRUE(VideoFirstFrame::fromDescriptor(fd, 64, 8000).has_value());
    ::close(fd);
}

TEST_F(VideoFirstFrameTest, TheDescriptorEntryReportsTheDisplayRotationAndLeavesTheOffsetAlone)
{
    const QString straight = clip("straight.mp4", QStringLiteral("320x240"));
    const QString turned = path("turned.mp4");
    // Copied, not re-encoded: re-encoding would turn the pixels and drop the tag.
    ASSERT_TRUE(runFfmpeg({"-i", straight, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));

    // Which way FFmpeg counts the tag's turn is the makers' concern; a quarter turn it is.
    for (const auto& [file, quarterTurns] : {std::pair{straight, 0.0}, std::pair{turned, 1.0}}) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto frame = VideoFirstFrame::fromDescriptor(fd, 256, 8000);
        ASSERT_TRUE(frame.has_value()) << file.toStdString();
        EXPECT_EQ(frame->width, 256);
        EXPECT_EQ(frame->height, 192);
        EXPECT_DOUBLE_EQ(std::abs(frame->rotation), 90.0 * quarterTurns) << file.toStdString();
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
        ::close(fd);
    }
}

TEST(VideoFirstFrameSize, OutputSizes)
{
    using VideoFirstFrame::OutputSize;
    struct Case {
        int width, height, num, den, maxSize;
        std::optional<OutputSize> expected;
    };
    const Case cases[] = {
        {1920, 1080, 0, 1, 256, OutputSize{256, 144}},
        {1920, 1080, 1, 1, 256, OutputSize{256, 144}},
        {1920, 1080, 4, 3, 256, OutputSize{256, 108}},
        {100, 50, 1, 1, 512, OutputSize{100, 50}},
        // An aspect with a zero or negative part counts as square pixels.
        {100, 50, 4, 0, 512, OutputSize{100, 50}},
        {100, 50, 4, -3, 512, OutputSize{100, 50}},
        {100, 50, -4, 3, 512, OutputSize{100, 50}},
        // Never below one pixel, never enlarged, also when only stretched.
        {1920, 2, 1, 1, 256, OutputSize{256, 1}},
        {100, 50, 2, 1, 512, OutputSize{200, 50}},
        {100, 50, INT_MAX, 1, 512, OutputSize{512, 1}},
        {1080, 1920, 1, 1, 128, OutputSize{72, 128}},
        {0, 1080, 1, 1, 256, std::nullopt},
        {1920, -1, 1, 1, 256, std::nullopt},
        {1920, 1080, 1, 1, 0, std::nullopt},
        // The row or the buffer would not fit the sizes they are computed in.
        {INT_MAX, INT_MAX, 1, 1, INT_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoFirstFrame::outputSize(c.width, c.height, c.num, c.den, c.maxSize), c.expected)
            << c.width << "x" << c.height << " " << c.num << ":" << c.den << " at " << c.maxSize;
    }
}

} // namespace
