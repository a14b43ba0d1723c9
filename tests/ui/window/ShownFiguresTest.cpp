// A catalog holding values no drive has (edited by hand, or written by a faulty older tool), read
// through the coordinator into every view that shows a drive's figures: negative sizes and
// counts read as unknown, sums stop at the bounds of 64 bits and a figure at the upper bound reads
// as unknown too, dates no date text can show read as none, and a drive stored without a name is
// shown by the name its volume is mounted under.
// Run under UBSan, a sum that wrapped would also stop the test.

#include "support/CoordinatorHarness.h"
#include "ui/browser/DetailTableModel.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveHeader.h"
#include "ui/insights/FigureTile.h"
#include "ui/insights/SearchResultsModel.h"
#include "ui/insights/SearchRuns.h"
#include "ui/insights/SearchView.h"
#include "ui/insights/StatsView.h"
#include "ui/settings/MenuBarView.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveRow.h"
#include "ui/window/OverviewRules.h"
#include "ui/window/SidebarModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

const QString dash = QStringLiteral("\u2014");

class ShownFiguresTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        broken = driveWithPhoto("B");
        other = driveWithPhoto("O");
        nameless = driveWithPhoto("U");
        // Offline, so that nothing mounted writes the drives' rows afresh.
        m_watcher.mountedAtStart.clear();
        m_db->sync([&] {
            Connection& c = m_db->connection();
            c.run("UPDATE drives SET capacity=-5, used=-10, file_count=-7, folder_count=?, total_size=-100, "
                  "last_scan_at=1e300 WHERE id=?",
                  {std::numeric_limits<int64_t>::max(), broken});
            // Dated in the year 10000 and in the year 1, at its first moment.
            c.run("UPDATE entries SET size=-5, modified=253402387200.0, created=-62135769600.0 WHERE drive_id=? "
                  "AND is_dir=0",
                  {broken});
            c.run("UPDATE drives SET capacity=2000000000000, file_count=?, folder_count=200, last_scan_at=-1e300 "
                  "WHERE id=?",
                  {std::numeric_limits<int64_t>::max(), other});
            // Its capacity and files at the bound: the overview's sums of capacities and of files stop there.
            c.run("UPDATE drives SET name='', label='', capacity=?, file_count=? WHERE id=?",
                  {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), nameless});
        });
        state = &start();
    }

    Drive drive(int64_t id) const { return *state->drive(id); }

    template <typename Tile>
    static QString described(Tile& tile, const Drive& d)
    {
        tile.setDrive(d);
        return tile.accessibleName() + QStringLiteral(": ") + tile.accessibleDescription();
    }

    QString sidebarRow(int64_t id)
    {
        SidebarModel model(*state);
        const QString name = QString::fromStdString(drive(id).displayName());
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const QVariant caption = model.data(index, SidebarModel::CaptionRole);
            if (caption.isValid() && index.data().toString() == name)
                return name + QStringLiteral(": ") + caption.toString();
        }
        return {};
    }

    QString header(int64_t id)
    {
        DriveHeader shown(*state, drive(id));
        QStringList texts;
        for (const QLabel* label : shown.findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisibleTo(&shown))
                texts << label->text();
        }
        texts << shown.lastScanButton()->text();
        return texts.join(QStringLiteral(" | "));
    }

    QString browserRow(int64_t id)
    {
        DriveBrowser browser(*state, drive(id));
        browser.appearLoad();
        if (!waitUntil([&] { return !browser.isLoading() && browser.itemCount() > 0; }))
            return {};
        DetailTableModel model(browser);
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(0, column).data().toString();
        return cells.join(QStringLiteral(" | "));
    }

    QString searchRows()
    {
        SearchView view(*state, QStringLiteral("IMG_0001"), std::nullopt);
        m_scheduler.fireAfter(SearchRuns::quietMs);
        if (!waitUntil([&] { return !view.searching() && view.model()->rowCount() == 3; }))
            return {};
        QStringList rows;
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < SearchResultsModel::columnCount_; ++column)
                cells << view.model()->index(row, column).data().toString();
            rows << cells.join(QStringLiteral(" | "));
        }
        rows.sort();
        return rows.join(QStringLiteral("\n"));
    }

    QString statisticsTiles()
    {
        StatsView view(*state);
        QStringList tiles;
        for (const FigureTile* tile : view.figureGrid()->tiles())
            tiles << tile->accessibleName() + QStringLiteral(": ") + tile->accessibleDescription();
        return tiles.join(QStringLiteral("\n"));
    }

    int64_t broken = 0;
    int64_t other = 0;
    int64_t nameless = 0;
    AppState* state = nullptr;
};

TEST_F(ShownFiguresTest, ValuesNoDriveHasReadAsUnknownAndSumsStopAtTheirBound)
{
    DriveCard card;
    DriveRow row;
    struct Case {
        const char* where;
        std::function<QString()> text;
        QStringList holds;
    };
    const std::vector<Case> cases{
        {"card", [&] { return described(card, drive(broken)); },
         {QStringLiteral("B: — · HDD · Seagate · — of — used · Offline · Last scan — · — files")}},
        {"card of a drive without a name, its capacity at the bound", [&] { return described(card, drive(nameless)); },
         {QStringLiteral("U: — · "), QStringLiteral(" of — used")}},
        {"card, files at the bound", [&] { return described(card, drive(other)); }, {QStringLiteral(" · — files")}},
        {"list row", [&] { return described(row, drive(broken)); },
         {QStringLiteral("B: — · HDD · Seagate · — of — used · Offline · Last scan — · — files")}},
        {"list row, a scan long before the year 1", [&] { return described(row, drive(other)); },
         {QStringLiteral("Last scan — · — files")}},
        {"sidebar row", [&] { return sidebarRow(broken); }, {QStringLiteral("B: — · HDD · Seagate")}},
        {"sidebar row of a drive without a name", [&] { return sidebarRow(nameless); }, {QStringLiteral("U: ")}},
        {"header", [&] { return header(broken); },
         {QStringLiteral("— · HDD · Seagate · — of — used · Offline"),
          QStringLiteral("— files · — folders · — · "), QStringLiteral("Last scan: —")}},
        {"header, files at the bound", [&] { return header(other); }, {QStringLiteral("— files · 200 folders")}},
        {"browser row", [&] { return browserRow(broken); },
         {QStringLiteral("\u2068IMG_0001.JPG\u2069 | — | "), QStringLiteral(" | — | —")}},
        {"search rows", [&] { return searchRows(); },
         {QStringLiteral("\u2068IMG_0001.JPG\u2069 | \u2068B\u2069 | \u2068/\u2069 | — | —"),
          QStringLiteral("\u2068IMG_0001.JPG\u2069 | \u2068U\u2069 | \u2068/\u2069 | 2.1 MB")}},
        {"statistics tiles", [&] { return statisticsTiles(); },
         {QStringLiteral("Total capacity: —"), QStringLiteral("Files indexed: —, — folders")}},
        {"overview summary", [&] { return OverviewRules::summaryText(OverviewRules::summaryFigures(*state)); },
         {QStringLiteral("— total capacity"), QStringLiteral("— files indexed")}},
        {"tray menu", [&] { return MenuBarView::driveTitle(*state, drive(broken)); }, {QStringLiteral("○ \u2068B\u2069 · —")}},
        {"tray menu, a drive without a name", [&] { return MenuBarView::driveTitle(*state, drive(nameless)); },
         {QStringLiteral("○ \u2068U\u2069 · ")}},
    };
    for (const Case& c : cases) {
        const QString text = c.text();
        for (const QString& part : c.holds)
            EXPECT_TRUE(text.contains(part)) << c.where << ": " << text.toStdString() << "\n  lacks: "
                                             << part.toStdString();
        // No figure shows a sign, and no date a year of its own making.
        EXPECT_FALSE(text.contains(QStringLiteral(" -"))) << c.where << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("-2718"))) << c.where << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("years"))) << c.where << ": " << text.toStdString();
        // Nor the bound where a sum stopped, as a count or as a size.
        EXPECT_FALSE(text.contains(QStringLiteral("9,223,372"))) << c.where << ": " << text.toStdString();
    }
}

} // namespace
