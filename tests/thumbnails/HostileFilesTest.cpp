/*
 * Runs the thumbnail makers over every case of the hostile set and measures what they cost. For
 * each case the files are made on a temporary volume, one thread per copy makes a thumbnail, and
 * the growth of resident memory, the results and the waiting FIFO writers are checked. What the
 * system does not let the test make or see is collected and reported as a skip at the very end.
 */
#include "thumbnails/ImageMakers.h"

#include "support/BlockedFifoWriter.h"
#include "support/SystemCalls.h"

#include "HostileSet.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

// From the process's status, in bytes: what it holds resident (VmRSS), the most it held since
// the peak was last reset (VmHWM).
int64_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a key from matching a longer name. stoll skips the blanks and stops at
        // the unit: "VmRSS:   2048 kB" gives 2097152.
        if (line.starts_with(key + ":"))
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 lowers VmHWM to the current resident size; without it the peak of an earlier case
    // would count for the next.
    std::ofstream("/proc/self/clear_refs") << "5";
}

TEST(HostileFiles, NoneCostsMoreThanTheBudgetAndNoneIsOpenedOffTheDrive)
{
    QTemporaryDir volume;
    QTemporaryDir cache;
    std::vector<std::unique_ptr<BlockedFifoWriter>> writers;
    // What a job's makers may hold at once for the whole hostile set.
    constexpr int64_t peakLimit = 300LL << 20;
    std::string notMade;
    for (const HostileSet::Hostile& c : HostileSet::cases()) {
        std::vector<std::string> names;
        bool refused = false;
        for (int i = 0; i < c.copies && !refused; ++i) {
            names.push_back(std::to_string(i) + "-" + c.name);
            const QString path = volume.filePath(QString::fromStdString(names.back()));
            const bool made = c.make(path);
            // errno belongs to the failed make only until another call changes it, so it is read
            // at once.
            refused = !made && c.needsRoot && errno == EPERM;
            ASSERT_TRUE(made || refused) << c.what;
            if (c.blockedWriter)
                writers.push_back(std::make_unique<BlockedFifoWriter>(path.toStdString()));
        }
        if (refused) {
            notMade += std::string(notMade.empty() ? "" : ", ") + c.what;
            continue;
        }

        resetPeak();
        const int64_t before = statusBytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        // Sized before the threads start and never resized after, so each thread can write its own
        // element without a lock.
        std::vector<std::optional<QByteArray>> made(names.size());
        std::vector<std::thread> makers;
        for (std::size_t i = 0; i < names.size(); ++i) {
            makers.emplace_back([&, i] {
                const MediaFile file{names[i], names[i], 0, 0, c.kind};
                made[i] =
                    ImageMakers::makeThumbnail(volume.path().toStdString(), file, 256, {cache.path().toStdString()});
            });
        }
        // The threads refer to locals of this iteration, so they must end before it does; the peak
        // is then read with all their work behind it.
        for (std::thread& maker : makers)
            maker.join();
        const int64_t peak = statusBytes("VmHWM") - before;
        testing::Test::RecordProperty(c.name,
                                      std::to_string(timer.elapsed()) + " ms, " + std::to_string(peak >> 20) + " MB");

        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(made[i].has_value(), c.image) << c.what;
        EXPECT_LT(peak, peakLimit) << c.what;
        // Opening a FIFO for writing blocks until a reader opens it, so a writer that went on
        // means a maker opened the file.
        if (BlockedFifoWriter::canTell()) {
            for (const auto& writer : writers)
                EXPECT_FALSE(writer->wentOn()) << c.what;
        }
    }
    std::string unchecked;
    if (!notMade.empty())
        unchecked = "only root may make " + notMade;
    if (!writers.empty() && !BlockedFifoWriter::canTell())
        unchecked += (unchecked.empty() ? "" : "; ") + std::string("whether a FIFO was opened cannot be seen: ") +
            SystemCalls::notOwnReason;
    // GTEST_SKIP returns from the test, so it comes last; a failure recorded earlier still makes
    // the test fail.
    if (!unchecked.empty())
        GTEST_SKIP() << unchecked << "; every other check ran";
}

} // namespace
