// A drive whose stored figures were left at the 64-bit bound (where a sum stopped, or a hand
// edited the catalog), seen where the overview and the drive's browser show its space: the card
// with its usage bar, the summary under the overview, the browser's header and its storage bar
// with the available space; then the statistics page, the sidebar's caption and the detail
// table's size bars. Connected, the figures its volume reports stand in for the ones stored;
// offline, a figure at the bound reads as unknown and fills no bar. None of them ever passes off
// the capacity as the space in use.

#include "OverviewFixture.h"

#include "catalog/Saturating.h"
#include "support/EndCoordinator.h"
#include "ui/browser/DetailCells.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveHeader.h"
#include "ui/insights/DriveStorageBar.h"
#include "ui/insights/FigureTile.h"
#include "ui/insights/SegmentBar.h"
#include "ui/insights/SpaceChart.h"
#include "ui/insights/StatsView.h"
#include "ui/kit/BlockedSpaceNote.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/UsageBar.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/OverviewParts.h"
#include "ui/window/SidebarRows.h"

#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t GB = 1'000'000'000;

class DriveSpaceFigures : public OverviewFixture {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A fresh catalog with two scanned drives: the subject, a 500 GB disk whose index finds 100 GB
    // of the 120 GB in use (20 GB blocked), and a 1 TB one, offline, with 300 GB indexed. Once the
    // coordinator has started (and written what the subject's volume reports into its row, when
    // it is connected), the `columns` (names apart by spaces) of the subject's row are set to the
    // bound.
    void startCase(bool connected, const QString& columns)
    {
        window.reset();
        view = nullptr;
        ASSERT_TRUE(endCoordinator(state));
        startOver();
        m_watcher.mountedAtStart.clear();
        m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));

        MountedVolume v = volume("S", "Scratch");
        v.capacity = 500 * GB;
        v.available = 380 * GB;
        subject = m_db->addDrive(v, v.manufacturer, std::nullopt);
        const MountedVolume o = volume("O", "Other");
        const int64_t other = m_db->addDrive(o, o.manufacturer, std::nullopt);
        m_db->sync([&] {
            Connection& c = m_db->connection();
            c.run("UPDATE drives SET capacity=?, used=?, total_size=?, file_count=1200, folder_count=30, "
                  "last_scan_at=? WHERE id=?",
                  {500 * GB, 120 * GB, 100 * GB, m_clock.current.secondsSince1970 - 3600, subject});
            c.run("UPDATE drives SET capacity=?, used=?, total_size=?, file_count=5000, folder_count=40, "
                  "last_scan_at=? WHERE id=?",
                  {1000 * GB, 300 * GB, 300 * GB, m_clock.current.secondsSince1970 - 3600, other});
        });
        if (connected)
            m_watcher.mountedAtStart.push_back(v);

        state = std::make_unique<AppState>(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler,
                                                              m_clock, *m_settings, scanner, m_thumbs, m_ejector,
                                                              m_loginItem, catalogFolder(), BackgroundPriority::even});
        // The start-up's clean-up and the writes that waited for the check are done before the
        // rows are set to the bound.
        waitForStartUp(*state);
        m_db->sync([&] {
            for (const QString& column : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                m_db->connection().run("UPDATE drives SET " + column.toStdString() + "=? WHERE id=?",
                                       {std::numeric_limits<int64_t>::max(), subject});
        });
        state->reloadDrives();
        show();
        ASSERT_EQ(state->isConnected(*state->drive(subject)), connected);
    }

    int64_t subject = 0;
};

TEST_F(DriveSpaceFigures, AFigureAtTheBoundShowsWhatTheVolumeReportsOrNone)
{
    struct Case {
        const char* columns;
        bool connected;
        // The card's facts after its name, and the header's description without its last word.
        const char* facts;
        // Of the bar 1 wide: the used and the blocked share.
        double used, blocked;
        const char* counts;
        const char* summary;
        // What the storage bar's "Available" says, in GB; none: unknown.
        std::optional<int64_t> available;
    };
    constexpr std::nullopt_t unknown = std::nullopt;
    constexpr bool offline = false;
    constexpr bool connected = true;
    const char* const all = "capacity used total_size file_count folder_count";
    const char* const known = "500 GB · HDD · Seagate · 100.00 GB of 500.00 GB used";
    const char* const counted = "1,200 files · 30 folders · 100.00 GB · ";
    const char* const summed = "1.5 TB total capacity · 400 GB used · 6,200 files indexed";
    const Case cases[] = {
        {"", offline, known, 0.2, 0.04, counted, summed, 380},
        {"", connected, known, 0.2, 0.04, counted, summed, 380},
        {"capacity", offline, "— · HDD · Seagate · 100.00 GB of — used", 0, 0, counted,
         "— total capacity · 400 GB used · 6,200 files indexed", unknown},
        {"capacity", connected, known, 0.2, 0.04, counted, summed, 380},
        // Offline, the used space at the bound once made all but the index blocked.
        {"used", offline, known, 0.2, 0, counted, summed, 400},
        {"used", connected, known, 0.2, 0.04, counted, summed, 380},
        // The index's total at the bound once stood in as the whole capacity: a full bar.
        {"total_size", offline, "500 GB · HDD · Seagate · — of 500.00 GB used", 0, 0, "1,200 files · 30 folders · — · ",
         "1.5 TB total capacity · — used · 6,200 files indexed", unknown},
        {"total_size", connected, "500 GB · HDD · Seagate · 120.00 GB of 500.00 GB used", 0.24, 0,
         "1,200 files · 30 folders · — · ", "1.5 TB total capacity · 420 GB used · 6,200 files indexed", 380},
        {"file_count", offline, known, 0.2, 0.04, "— files · 30 folders · 100.00 GB · ",
         "1.5 TB total capacity · 400 GB used · — files indexed", 380},
        {"file_count", connected, known, 0.2, 0.04, "— files · 30 folders · 100.00 GB · ",
         "1.5 TB total capacity · 400 GB used · — files indexed", 380},
        {"folder_count", offline, known, 0.2, 0.04, "1,200 files · — folders · 100.00 GB · ", summed, 380},
        {"folder_count", connected, known, 0.2, 0.04, "1,200 files · — folders · 100.00 GB · ", summed, 380},
        {all, offline, "— · HDD · Seagate · — of — used", 0, 0, "— files · — folders · — · ",
         "— total capacity · — used · — files indexed", unknown},
        {all, connected, "500 GB · HDD · Seagate · 120.00 GB of 500.00 GB used", 0.24, 0, "— files · — folders · — · ",
         "1.5 TB total capacity · 420 GB used · — files indexed", 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*c.columns ? c.columns : "none") + " at the bound, " +
                     (c.connected ? "connected" : "offline"));
        startCase(c.connected, QString::fromUtf8(c.columns));
        if (HasFatalFailure())
            return;
        const QString word = c.connected ? QStringLiteral("Connected") : QStringLiteral("Offline");
        const QString facts = QString::fromUtf8(c.facts);

        DriveTileView* card = view->tile(subject);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->accessibleDescription().startsWith(facts + QStringLiteral(" · ") + word))
            << card->accessibleDescription().toStdString();
        const Drive::Usage& usage = card->usage();
        const UsageBar::Widths bar = UsageBar::widths({usage.indexed, usage.blocked, usage.capacity}, 1000, 0);
        EXPECT_NEAR(bar.used, c.used * 1000, 1e-6);
        EXPECT_NEAR(bar.blocked, c.blocked * 1000, 1e-6);

        EXPECT_TRUE(view->summaryLine()->text().endsWith(QString::fromUtf8(c.summary)))
            << view->summaryLine()->text().toStdString();

        DriveHeader header(*state, *state->drive(subject));
        EXPECT_EQ(header.descriptionLabel()->text().toStdString(),
                  (facts + QStringLiteral(" · ") + word).toStdString());
        EXPECT_EQ(header.countsLabel()->text().toStdString(), c.counts);
        EXPECT_EQ(header.blockedNote()->isVisibleTo(&header), c.blocked > 0);
        if (c.blocked > 0) {
            EXPECT_EQ(header.blockedNote()->bytes(), 20 * GB);
        }

        const DriveStorageBar storage(*state, *state->drive(subject), nullptr,
                                      [](int64_t) { return std::vector<FileTypeTotal::TypeRow>{}; });
        EXPECT_EQ(storage.bar()->content().available, c.available ? *c.available * GB : Saturating::unknown);
        const std::vector<StorageSegments::Segment> segments = storage.segments();
        EXPECT_EQ(segments.size(), c.blocked > 0 ? 1u : 0u);
    }
}

TEST_F(DriveSpaceFigures, TheStatisticsPageTheSidebarAndTheSizeBarsCountWhatTheCardShows)
{
    struct Case {
        const char* columns;
        bool connected;
        // The "Total capacity" tile: its figure and its line below.
        const char* capacity;
        const char* used;
        // The legend's figures of the files and the unused space; whether the chart draws a ring.
        const char* files;
        const char* unused;
        bool ring;
        const char* caption;
        // What the detail table's size bars measure against, in GB; none: no scale.
        std::optional<int64_t> divisor;
    };
    constexpr bool offline = false;
    constexpr bool connected = true;
    const char* const subtitle = "500 GB · HDD · Seagate";
    // The other drive adds 1 TB with 300 GB indexed.
    const Case cases[] = {
        // The index's total at the bound once made the drive full on the page and every size bar
        // empty.
        {"total_size", offline, "1.50 TB", "— of 1.50 TB used", "—", "—", false, subtitle, 500},
        {"total_size", connected, "1.50 TB", "420.00 GB of 1.50 TB used", "420.00 GB", "1.08 TB", true, subtitle, 500},
        // A capacity that is no figure once lowered or raised the total, and the caption read
        // unknown while the card showed the volume's.
        {"capacity", offline, "—", "400.00 GB of — used", "400.00 GB", "—", false, "— · HDD · Seagate", 100},
        {"capacity", connected, "1.50 TB", "400.00 GB of 1.50 TB used", "400.00 GB", "1.08 TB", true, subtitle, 500},
        {"capacity used total_size", offline, "—", "— of — used", "—", "—", false, "— · HDD · Seagate", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.columns) + " at the bound, " + (c.connected ? "connected" : "offline"));
        startCase(c.connected, QString::fromUtf8(c.columns));
        if (HasFatalFailure())
            return;
        const Drive drive = *state->drive(subject);

        const StatsView page(*state);
        const std::vector<FigureTile*> tiles = page.figureGrid()->tiles();
        ASSERT_EQ(tiles.size(), 4u);
        EXPECT_EQ(tiles[1]->content().value.toStdString(), c.capacity);
        EXPECT_EQ(tiles[1]->content().detail.toStdString(), c.used);
        EXPECT_EQ(page.legendFigure(0)->text().toStdString(), c.files);
        EXPECT_EQ(page.legendFigure(3)->text().toStdString(), c.unused);
        EXPECT_EQ(StorageFigures::drawable(page.chart()->slices()), c.ring);

        EXPECT_EQ(SidebarRules::driveCaption(*state, drive).toStdString(), c.caption);

        DriveBrowser browser(*state, drive);
        const DetailTable table(*state, browser);
        EXPECT_EQ(table.cells().sizeDivisor(), c.divisor ? *c.divisor * GB : Saturating::unknown);
    }
}

} // namespace
