/*
 * Runs ejects against a fake disk service on a private bus and checks two things: the answer, and
 * the exact order of requests the service received. Each test describes its disks to the fake,
 * publishes it, then ejects a mount point through a UDisksArbiter on a separate client connection.
 * Client and fake share one thread, so the helpers spin the event loop while they wait. The last
 * test leaves the fake aside and goes through ForceEject::run with its own choice of bus.
 */
#include "volumes/ForceEject.h"
#include "volumes/VolumeEject.h"

#include "FakeUDisks.h"
#include "PrivateBus.h"
#include "platform/UDisksArbiter.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The bus is shared by the whole suite, while the fake and the two connections belong to one test.
// A test that skips publish() therefore sees a working bus with no disk service on it.
class ForceEjectTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bus = new PrivateBus; }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_bus->isRunning()) << s_bus->error().toStdString();
        // Qt keeps connections in a process-wide table by name. A new number for each test keeps a
        // later one from picking up a connection an earlier one left there.
        static int round = 0;
        ++round;
        m_serviceName = QStringLiteral("udisks-%1").arg(round);
        m_clientName = QStringLiteral("client-%1").arg(round);
    }

    void TearDown() override
    {
        // Closing the service connection also gives up the service name on the shared bus, so the
        // next test can claim it or rely on its absence.
        QDBusConnection::disconnectFromBus(m_clientName);
        QDBusConnection::disconnectFromBus(m_serviceName);
    }

    // Puts the fake on the bus under the real service name.
    void publish()
    {
        QDBusConnection service = QDBusConnection::connectToBus(s_bus->address(), m_serviceName);
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(m_udisks.publish(service));
    }

    // Qt returns the existing connection when the name is already known, so repeated calls within
    // one test share a single client connection.
    QDBusConnection client() const { return QDBusConnection::connectToBus(s_bus->address(), m_clientName); }

    // Runs a force eject the way the coordinator does and waits for the answer on this thread,
    // which also serves the fake's requests meanwhile.
    std::optional<bool> forceEject(const std::string& mountPoint, QDBusConnection bus)
    {
        // Two optionals are nested here. An empty outer one means no answer came in time and stays
        // nullopt; an empty inner one means no refusal and becomes true; a refusal becomes false.
        const auto answer = ejectAnswer(mountPoint, bus, VolumeEject::Mode::forced);
        return answer ? std::optional<bool>(!answer->has_value()) : std::nullopt;
    }

    // An ordinary eject, the way the coordinator asks for it first.
    std::optional<bool> ordinaryEject(const std::string& mountPoint, QDBusConnection bus)
    {
        const auto answer = ejectAnswer(mountPoint, bus, VolumeEject::Mode::ordinary);
        return answer ? std::optional<bool>(!answer->has_value()) : std::nullopt;
    }

    // The whole answer: none when unmounted, else the refusal; none at all when none came.
    std::optional<VolumeEject::Answer> ejectAnswer(const std::string& mountPoint, QDBusConnection bus,
                                                   VolumeEject::Mode mode)
    {
        // Stays empty until the callback runs. The wait below processes events, which lets the
        // fake handle requests on this same thread, and gives up after 60 seconds so that a lost
        // answer fails the test instead of hanging it.
        std::optional<VolumeEject::Answer> answer;
        QObject context;
        VolumeEject::run(mountPoint, mode, std::make_unique<UDisksArbiter>(bus), &context,
                         [&answer](VolumeEject::Answer given) { answer = std::move(given); });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, 60000);
        return answer;
    }

    // A portable disk with two mounted partitions, and a card reader with one card mounted.
    void addDisks()
    {
        // The drive's flags decide the last request: the ssd is not ejectable and gets PowerOff,
        // while the reader, which is ejectable, gets Eject although it could also power off.
        m_udisks.addDrive(QStringLiteral("ssd"), /*ejectable=*/false, /*canPowerOff=*/true);
        // The whole disk has neither table nor mount point, so no Unmount is expected for it; sdb1
        // and sdb2 name it as their partition table.
        m_udisks.addBlock(QStringLiteral("sdb"), QStringLiteral("ssd"));
        m_udisks.addBlock(QStringLiteral("sdb1"), QStringLiteral("ssd"), QStringLiteral("sdb"), "/media/u/Photos");
        m_udisks.addBlock(QStringLiteral("sdb2"), QStringLiteral("ssd"), QStringLiteral("sdb"), "/media/u/Work");
        m_udisks.addDrive(QStringLiteral("reader"), /*ejectable=*/true, /*canPowerOff=*/true);
        m_udisks.addBlock(QStringLiteral("sdc1"), QStringLiteral("reader"), {}, "/media/u/CARD");
    }

    static PrivateBus* s_bus;
    FakeUDisks m_udisks;
    QString m_serviceName;
    QString m_clientName;
};

PrivateBus* ForceEjectTest::s_bus = nullptr;

// `refused` is written without options, as the fake's refuse set expects, whereas `requests` is
// the full recorded list, in order and including " force".
struct Case {
    const char* title;
    const char* mountPoint;
    QStringList refused;
    bool expected;
    QStringList requests;
};

// In forced mode the other partitions go first and the chosen volume last, and only the volume's
// own result decides the answer. With "Unmount sdb2" refused, ejecting Photos still goes on to
// sdb1 and PowerOff and gives true; with "Unmount sdb1" refused it gives false and the drive is
// left alone.
TEST_F(ForceEjectTest, UnmountsTheWholeDiskElseTheVolumeThenEjects)
{
    const Case cases[] = {
        {"whole disk: the volume is not unmounted twice", "/media/u/Photos", {}, true,
         {"Unmount sdb2 force", "Unmount sdb1 force", "PowerOff ssd"}},
        {"another partition refuses: the volume alone, still ejected", "/media/u/Photos", {"Unmount sdb2"}, true,
         {"Unmount sdb2 force", "Unmount sdb1 force", "PowerOff ssd"}},
        {"the volume refuses: no eject", "/media/u/Photos", {"Unmount sdb1"}, false,
         {"Unmount sdb2 force", "Unmount sdb1 force"}},
        {"both refuse: no eject", "/media/u/Photos", {"Unmount sdb1", "Unmount sdb2"}, false,
         {"Unmount sdb2 force", "Unmount sdb1 force"}},
        {"a refused power-off still answers true", "/media/u/Work", {"PowerOff ssd"}, true,
         {"Unmount sdb1 force", "Unmount sdb2 force", "PowerOff ssd"}},
        {"a card reader ejects its card", "/media/u/CARD", {}, true, {"Unmount sdc1 force", "Eject reader"}},
        {"no disk for the path: no request at all", "/media/u/Elsewhere", {}, false, {}},
        {"a folder inside a volume is not the volume", "/media/u/Photos/DCIM", {}, false, {}},
    };
    addDisks();
    publish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The fake lives through all cases of the test, so the record and the refusals are reset
        // before each one.
        m_udisks.requests.clear();
        m_udisks.refuse = QSet<QString>(c.refused.begin(), c.refused.end());
        EXPECT_EQ(forceEject(c.mountPoint, client()), c.expected);
        EXPECT_EQ(m_udisks.requests, c.requests);
    }
}

// The order is the same as in forced mode, but without the option, and the first refusal ends the
// run: when sdb2 refuses, sdb1 receives no request and stays mounted. Only the final PowerOff may
// fail without changing the answer.
TEST_F(ForceEjectTest, AnOrdinaryEjectStopsAtTheFirstRefusalLeavingTheVolumeMounted)
{
    const Case cases[] = {
        {"the other partition, then the volume, then the drive", "/media/u/Photos", {}, true,
         {"Unmount sdb2", "Unmount sdb1", "PowerOff ssd"}},
        {"the other partition refuses: the volume is not asked", "/media/u/Photos", {"Unmount sdb2"}, false,
         {"Unmount sdb2"}},
        {"the volume refuses: no eject", "/media/u/Photos", {"Unmount sdb1"}, false, {"Unmount sdb2", "Unmount sdb1"}},
        {"a refused power-off still answers true", "/media/u/Work", {"PowerOff ssd"}, true,
         {"Unmount sdb1", "Unmount sdb2", "PowerOff ssd"}},
        {"a card reader ejects its card", "/media/u/CARD", {}, true, {"Unmount sdc1", "Eject reader"}},
        {"no disk for the path: no request at all", "/media/u/Elsewhere", {}, false, {}},
    };
    addDisks();
    publish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_udisks.requests.clear();
        m_udisks.refuse = QSet<QString>(c.refused.begin(), c.refused.end());
        EXPECT_EQ(ordinaryEject(c.mountPoint, client()), c.expected);
        EXPECT_EQ(m_udisks.requests, c.requests);
    }
}

// Without a drive, volumes belong together through their partition table. loop0p1 and loop0p2 both
// name loop0, so both are unmounted; loop1 also lacks a drive but must not be drawn in by that.
// With no drive to address, the requests end after the unmounts.
TEST_F(ForceEjectTest, DiskWithoutDriveIsUnmountedWithoutEject)
{
    // A disk image attached to a loop device: partitions share the loop's partition table.
    m_udisks.addBlock(QStringLiteral("loop0"), {});
    m_udisks.addBlock(QStringLiteral("loop0p1"), {}, QStringLiteral("loop0"), "/media/u/Image");
    m_udisks.addBlock(QStringLiteral("loop0p2"), {}, QStringLiteral("loop0"), "/media/u/Image2");
    m_udisks.addBlock(QStringLiteral("loop1"), {}, {}, "/media/u/Other");
    publish();
    EXPECT_EQ(forceEject("/media/u/Image", client()), true);
    EXPECT_EQ(m_udisks.requests, (QStringList{"Unmount loop0p2 force", "Unmount loop0p1 force"}));
}

// The unlocked device dm_2d0 names no drive itself. It leads through its backing device sdd2 to
// hdd, so sdd1 on the same drive is unmounted first and hdd is powered off at the end.
TEST_F(ForceEjectTest, UnlockedEncryptedVolumeBelongsToItsDrive)
{
    m_udisks.addDrive(QStringLiteral("hdd"), false, true);
    m_udisks.addBlock(QStringLiteral("sdd1"), QStringLiteral("hdd"), {}, "/media/u/Plain");
    m_udisks.addBlock(QStringLiteral("sdd2"), QStringLiteral("hdd"));
    m_udisks.addBlock(QStringLiteral("dm_2d0"), {}, {}, "/media/u/Secret", QStringLiteral("sdd2"));
    publish();
    EXPECT_EQ(forceEject("/media/u/Secret", client()), true);
    EXPECT_EQ(m_udisks.requests, (QStringList{"Unmount sdd1 force", "Unmount dm_2d0 force", "PowerOff hdd"}));
}

// publish() is left out on purpose. The expected value is false rather than nullopt, so an answer
// has to arrive even though nobody owns the service name.
TEST_F(ForceEjectTest, NoDiskManagerOnTheBusAnswersFalse)
{
    EXPECT_EQ(forceEject("/media/u/Photos", client()), false);
}

TEST_F(ForceEjectTest, NoBusAnswersFalse)
{
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    // Makes sure the test really starts from a dead connection, since the answer false alone would
    // not show it.
    ASSERT_FALSE(nowhere.isConnected());
    EXPECT_EQ(forceEject("/media/u/Photos", nowhere), false);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// Maps D-Bus errors to causes while keeping the service's message unchanged. Two rows share the
// error name "Failed" and differ only in their text, so "target is busy" has to be recognised in
// the message when the name does not tell.
TEST_F(ForceEjectTest, ARefusalCarriesItsCause)
{
    using Cause = EjectRefusal::Cause;
    struct Case {
        const char* title;
        const char* errorName;
        const char* errorMessage;
        EjectRefusal expected;
    };
    const Case cases[] = {
        {"programs hold the volume",
         "org.freedesktop.UDisks2.Error.DeviceBusy",
         "Target is busy",
         {Cause::busy, "Target is busy"}},
        {"an older service says busy in its own words",
         "org.freedesktop.UDisks2.Error.Failed",
         "Error unmounting /dev/sdb1: target is busy",
         {Cause::busy, "Error unmounting /dev/sdb1: target is busy"}},
        {"the authorisation is refused",
         "org.freedesktop.UDisks2.Error.NotAuthorized",
         "Not authorized to perform operation",
         {Cause::notAuthorized, "Not authorized to perform operation"}},
        {"the authorisation prompt was dismissed",
         "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
         "The authentication dialog was dismissed",
         {Cause::notAuthorized, "The authentication dialog was dismissed"}},
        {"anything else, in the service's words",
         "org.freedesktop.UDisks2.Error.Failed",
         "Error unmounting /dev/sdb1: bad superblock",
         {Cause::other, "Error unmounting /dev/sdb1: bad superblock"}},
    };
    addDisks();
    publish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Only the chosen volume refuses. sdb2 unmounts normally, so in both modes the answer must
        // carry the error given for sdb1.
        m_udisks.refuse = {QStringLiteral("Unmount sdb1")};
        m_udisks.refusalName = QString::fromLatin1(c.errorName);
        m_udisks.refusalMessage = QString::fromUtf8(c.errorMessage);
        for (const VolumeEject::Mode mode : {VolumeEject::Mode::ordinary, VolumeEject::Mode::forced})
            EXPECT_EQ(ejectAnswer("/media/u/Photos", client(), mode), VolumeEject::Answer(c.expected));
    }
}

TEST_F(ForceEjectTest, WithoutTheServiceOrTheBusTheRefusalSaysSo)
{
    // Nothing answers for the service on this bus.
    const auto noService = ejectAnswer("/media/u/Photos", client(), VolumeEject::Mode::ordinary);
    // Checks both levels before the double dereference below: that an answer came, and that it is
    // a refusal.
    ASSERT_TRUE(noService && *noService);
    EXPECT_EQ((*noService)->cause, EjectRefusal::Cause::noService);

    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    for (const VolumeEject::Mode mode : {VolumeEject::Mode::ordinary, VolumeEject::Mode::forced}) {
        const auto noBus = ejectAnswer("/media/u/Photos", nowhere, mode);
        ASSERT_TRUE(noBus && *noBus);
        EXPECT_EQ((*noBus)->cause, EjectRefusal::Cause::noService);
    }
    // Qt keeps the failed connection under its name until it is removed here; NoBusAnswersFalse
    // uses the same name.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// The path matches no mounted volume, so the result is the same with or without a disk service,
// and no real disk is touched.
TEST_F(ForceEjectTest, SystemDiskManagerRefusesAnUnknownPath)
{
    // Wherever it runs (with or without a system bus and UDisks2), nothing is mounted there.
    std::optional<bool> answer;
    QObject context;
    ForceEject::run("/nonexistent/cairnkeeper-volume", &context,
                    [&answer](std::optional<EjectRefusal> refusal) { answer = !refusal; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 60000);
    // If no answer came, the optional is still empty and does not equal false, so a timeout fails
    // here as well.
    EXPECT_EQ(answer, false);
}

} // namespace
