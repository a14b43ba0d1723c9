/*
 * Drives a details table of a drive's entries through real Qt events and checks what reaches the
 * browser behind it, the clipboard and the paths recorded as shown in the file manager. A test
 * fills the fixture's catalog, builds the browser over it, loads and settles it, and then puts a
 * table on the same state and browser. Clicks, keys and header presses travel from the table to
 * the browser, while selections, sorting and thumbnail answers are read back from either side.
 * Loading is asynchronous, so settling has to come before an entry or a row is looked up.
 */
#include "BrowserFixture.h"

#include "catalog/IsolatedName.h"
#include "support/FailureBound.h"
#include "support/SortMark.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "core/LivePath.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DetailTableModel.h"
#include "ui/browser/DetailCells.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/DateText.h"
#include "ui/kit/Fonts.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

// A null menu gives an empty list, so comparing it with expected texts fails as an ordinary
// expectation instead of dereferencing null.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    if (menu) {
        for (const QAction* action : menu->actions())
            texts << action->text();
    }
    return texts;
}

// A style whose item views open an item on a single click.
class SingleClickStyle : public QProxyStyle {
public:
    // Only the single-click hint is answered here; the rest falls through to the base style, so
    // the table otherwise looks and measures as usual.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Shared setup for the table tests, holding the browser and the table that looks at it. Tests that
// need extra rows skip openTable and call build themselves, because rows must be in the catalog
// before the browser loads.
class DetailTableTest : public BrowserFixture {
protected:
    // The browser open at DCIM, and its table on screen.
    void openTable(bool connected)
    {
        build(connected);
        browser_ = browser();
        browser_->appearLoad();
        ASSERT_TRUE(settled(*browser_));
        // The entry is dereferenced without a check, so the root listing must have settled first
        // for dcim to be found.
        browser_->open(*browser_->entry(dcim));
        ASSERT_TRUE(settled(*browser_));
        table = std::make_unique<DetailTable>(*m_state, *browser_);
        table->resize(800, 300);
        table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get(), failureBoundMs));
    }

    // Gives a point in viewport coordinates, which is why callers send their mouse events to the
    // viewport rather than to the table. The id must be listed in the open folder, since its row
    // is dereferenced unchecked.
    QPoint centreOf(int64_t id, int column = 0)
    {
        return table->visualRect(table->tableModel()->index(*browser_->row(id), column)).center();
    }

    // Replaces the selection with whole rows, spanning columns 0 to 4, by way of the selection
    // model. No mouse is involved, so a test can set up several rows without depending on click
    // handling.
    void selectRows(std::initializer_list<int64_t> ids)
    {
        QItemSelection chosen;
        for (const int64_t id : ids) {
            const int row = *browser_->row(id);
            // The ranges are gathered first and applied in one select call, so the browser hears
            // of the finished selection rather than of one row at a time.
            chosen.select(table->tableModel()->index(row, 0), table->tableModel()->index(row, 4));
        }
        table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    }

    // Declared before the table because members are destroyed in reverse order: the table is built
    // on a reference to this browser and must go first.
    std::unique_ptr<DriveBrowser> browser_;
    std::unique_ptr<DetailTable> table;
};

TEST_F(DetailTableTest, ARightClickInATwoRowSelectionKeepsItAndOffersNoMenu)
{
    openTable(true);
    selectRows({a, b});
    ASSERT_EQ(browser_->selection().size(), 2u);
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, centreOf(a));
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, centreOf(a));
    // The context menu event is sent by hand after the press and release, so both the mouse
    // handling and the menu handling have to leave the two rows selected.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centreOf(a), table->viewport()->mapToGlobal(centreOf(a)));
    QCoreApplication::sendEvent(table->viewport(), &menuEvent);
    EXPECT_EQ(browser_->selection().size(), 2u);
    EXPECT_EQ(table->shownMenu(), nullptr);

    // One row: its menu.
    selectRows({canon});
    QContextMenuEvent single(QContextMenuEvent::Mouse, centreOf(canon),
                             table->viewport()->mapToGlobal(centreOf(canon)));
    QCoreApplication::sendEvent(table->viewport(), &single);
    ASSERT_NE(table->shownMenu(), nullptr);
    EXPECT_EQ(actionTexts(table->shownMenu()),
              (QStringList{QStringLiteral("Open"), QStringLiteral("Show in File Manager"), QStringLiteral("Copy Path")}));
    // The shown menu is a popup that is still open here, so it is closed before the fixture is
    // torn down.
    table->shownMenu()->close();
}

TEST_F(DetailTableTest, TheMenuOfAConnectedFileShowsItAndCopiesItsPathBelowTheMountPoint)
{
    openTable(true);
    // This menu is built but not shown, so its actions can be triggered directly. Unlike the
    // folder's menu, a file's has no Open action, which puts showing at position 0 and copying at
    // position 1.
    const std::unique_ptr<QMenu> menu = table->entryMenu({a});
    ASSERT_TRUE(menu);
    ASSERT_EQ(actionTexts(menu.get()), (QStringList{QStringLiteral("Show in File Manager"), QStringLiteral("Copy Path")}));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(shown, std::vector<std::string>{"/run/media/u/Card 1/DCIM/a.jpg"});
    menu->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/run/media/u/Card 1/DCIM/a.jpg"));
    // No menu for several entries or for one no longer listed.
    EXPECT_FALSE(table->entryMenu({a, b}));
    EXPECT_FALSE(table->entryMenu({notes}));
}

TEST_F(DetailTableTest, CopyPathOfANameThatIsNotUtf8CopiesItsBytesAsAFileUriBesideTheText)
{
    build(true);
    const int64_t odd = rows->file(driveId, root, std::string("\xFF\xFE.jpg"));
    browser_ = browser();
    browser_->appearLoad();
    ASSERT_TRUE(settled(*browser_));
    // The table is never put on screen here: copying a path and building a menu work from the id
    // alone. As a local it is destroyed before browser_.
    DetailTable view(*m_state, *browser_);
    view.copyPath(odd);
    // The clipboard holds text: the bytes that are not UTF-8 come through as replacement marks.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/run/media/u/Card 1/\uFFFD\uFFFD.jpg"));
    // Beside it, the exact bytes as a file URI, which names the file that exists.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The space becomes %20 and the bytes FF and FE become %FF and %FE, with the line ended by CR
    // LF as the uri-list format requires. Decoding the URL below must give back the same raw
    // bytes.
    EXPECT_EQ(copied->data(QStringLiteral("text/uri-list")), QByteArray("file:///run/media/u/Card%201/%FF%FE.jpg\r\n"));
    EXPECT_EQ(QByteArray::fromPercentEncoding(copied->urls().value(0).toEncoded()),
              QByteArray("file:///run/media/u/Card 1/\xFF\xFE.jpg"));
    // Showing it in the file manager keeps the bytes.
    view.entryMenu({odd})->actions().at(0)->trigger();
    EXPECT_EQ(shown, std::vector<std::string>{"/run/media/u/Card 1/\xFF\xFE.jpg"});
}

TEST_F(DetailTableTest, AnOfflineFileOffersOnlyCopyPathAndADoubleClickDoesNothing)
{
    openTable(false);
    const std::unique_ptr<QMenu> menu = table->entryMenu({a});
    ASSERT_TRUE(menu);
    ASSERT_EQ(actionTexts(menu.get()), QStringList{QStringLiteral("Copy Path")});
    menu->actions().at(0)->trigger();
    // With the drive offline the path is built from /media and the login name, not from the
    // /run/media/u mount point that the connected tests see.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromStdString("/media/" + LivePath::loginName() + "/Card 1/DCIM/a.jpg"));

    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centreOf(a));
    // Pending events are given their chance to run first; otherwise the checks that nothing
    // happened could pass simply because they came too early.
    settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ids(browser_->path()), (std::vector<int64_t>{root, dcim}));
    // A folder is entered, connected or not.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centreOf(canon));
    ASSERT_TRUE(settled(*browser_));
    EXPECT_EQ(ids(browser_->path()), (std::vector<int64_t>{root, dcim, canon}));
}

TEST_F(DetailTableTest, ReturnOpensTheCurrentRowAndASingleClickNeverDoes)
{
    openTable(true);
    SingleClickStyle style;
    table->setStyle(&style);
    // One click lands on a folder and one on a file, since activation would show differently: the
    // folder would start a load, the file would be recorded in shown.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(canon));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(a));
    settle();
    EXPECT_FALSE(browser_->isLoading());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(browser_->selection(), std::vector<int64_t>{a});

    QTest::keyClick(table.get(), Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<std::string>{"/run/media/u/Card 1/DCIM/a.jpg"});
    table->setCurrentIndex(table->tableModel()->index(*browser_->row(canon), 0));
    // Key_Enter with the keypad modifier is the numeric keypad's key, a different key code from
    // Return, so both are covered: Return on a file, Enter on a folder.
    QTest::keyClick(table.get(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(settled(*browser_));
    EXPECT_EQ(ids(browser_->path()), (std::vector<int64_t>{root, dcim, canon}));
    // The table outlives this local style and does not own it, so it goes back to the
    // application's style before the local goes out of scope.
    table->setStyle(nullptr);
}

TEST_F(DetailTableTest, ASelectionTheBrowserSetsBecomesCurrentAndVisible)
{
    build(false);
    const int64_t many = rows->folder(driveId, root, "Many");
    std::vector<int64_t> files;
    // Eighty rows are far more than fit in a table 300 pixels high, so the visibility check below
    // depends on scrolling.
    for (int i = 0; i < 80; ++i)
        files.push_back(rows->file(driveId, many, std::string("f").append(std::to_string(i)).append(".jpg")));
    browser_ = browser();
    browser_->appearLoad();
    ASSERT_TRUE(settled(*browser_));
    table = std::make_unique<DetailTable>(*m_state, *browser_);
    table->resize(800, 300);
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get(), failureBoundMs));
    browser_->open(*browser_->entry(many));
    ASSERT_TRUE(settled(*browser_));
    // The request goes to the shared state, not to the table. The folder is already open, so the
    // table must follow a selection that the browser makes while it is on screen.
    m_state->setReveal(RevealRequest{driveId, many, files[70]});
    ASSERT_TRUE(settled(*browser_));
    const QModelIndex current = table->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(table->tableModel()->entryAt(current.row()).id, files[70]);
    EXPECT_TRUE(table->idsOnScreen().contains(files[70]));
}

TEST_F(DetailTableTest, HeaderClicksSortANewColumnAscendingThenReverseIt)
{
    openTable(false);
    // Before any click the table sorts by column 1, descending. That makes the first click on
    // column 0 a change of column rather than a reversal.
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    const auto clickHeader = [&](int column) {
        QHeaderView* header = table->horizontalHeader();
        // The middle of the section, away from its edges, where a press would start a resize
        // instead of a sort.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(settled(*browser_));
    };
    clickHeader(0);
    EXPECT_EQ(browser_->sortOrder(), (BrowserSortOrder{{BrowserColumn::name, false}}));
    EXPECT_EQ(ids(browser_->items()), (std::vector<int64_t>{canon, a, b}));
    clickHeader(0);
    EXPECT_EQ(browser_->sortOrder(), (BrowserSortOrder{{BrowserColumn::name, true}}));
    // The name column was left descending, so an ascending result here shows that a new column
    // does not inherit the previous direction.
    clickHeader(3);
    EXPECT_EQ(browser_->sortOrder(), (BrowserSortOrder{{BrowserColumn::created, false}}));
}

TEST_F(DetailTableTest, AnAscendingSortShowsTheUpwardMark)
{
    openTable(false);
    EXPECT_EQ(ascendingMarkPointsUp(*table->horizontalHeader()), true);
}

TEST_F(DetailTableTest, NamesAreShownAsPlainText)
{
    build(false);
    const int64_t markup = rows->file(driveId, root, "<b>x</b>");
    const int64_t amp = rows->file(driveId, root, "Tom & Jerry");
    const int64_t broken = rows->file(driveId, root, std::string("a\xFF\nb"));
    browser_ = browser();
    browser_->appearLoad();
    ASSERT_TRUE(settled(*browser_));
    DetailTable view(*m_state, *browser_);
    // Reads the model directly, so the text is checked before any painting or eliding.
    const auto cell = [&](int64_t id, int role) {
        return view.tableModel()->index(*browser_->row(id), 0).data(role).toString();
    };
    EXPECT_EQ(cell(markup, Qt::DisplayRole), isolatedName(std::string("<b>x</b>")));
    EXPECT_TRUE(cell(markup, Qt::DisplayRole).contains(QStringLiteral("<b>x</b>")));
    const QString tip = cell(markup, Qt::ToolTipRole);
    // Qt tooltips render text that looks like markup as rich text. The tip is therefore rich text
    // on purpose, and the name inside it must be escaped to appear literally.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << tip.toStdString();
    EXPECT_TRUE(cell(amp, Qt::DisplayRole).contains(QStringLiteral("Tom & Jerry")));
    // The invalid byte turns into a replacement mark and the line feed into a visible return
    // arrow, so the name stays on one line.
    EXPECT_TRUE(cell(broken, Qt::DisplayRole).contains(QStringLiteral("a\uFFFD\u21B5b")));
}

// The date columns take the widest date of the locale at the zoom: no time loses its end (its AM
// or PM above all), and no column is narrower than its usual 150.
TEST_F(DetailTableTest, EveryLocalesWidestDateShowsWholeAtEveryZoom)
{
    build(false);
    browser_ = browser();
    // The default locale belongs to the whole process, so it is saved here and put back at the end
    // to keep later tests unaffected.
    const QLocale before;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Two-digit months, days and hours, the last minute of an hour, both halves of the day.
    std::vector<Date> dates;
    for (int month = 1; month <= 12; ++month) {
        for (const QTime time : {QTime(12, 59), QTime(23, 59), QTime(0, 0), QTime(10, 10)})
            dates.push_back(Date{double(QDateTime(QDate(2026, month, 27), time, zone).toSecsSinceEpoch())});
    }
    for (const QLocale::Language language :
         {QLocale::C, QLocale::English, QLocale::German, QLocale::French, QLocale::Japanese}) {
        const QLocale locale(language, language == QLocale::English ? QLocale::UnitedStates : QLocale::AnyTerritory);
        // Set before the view is constructed, so the view is built and measured under this locale.
        QLocale::setDefault(locale);
        DetailTable view(*m_state, *browser_);
        for (const double zoom : {0.75, 1.0, 1.6}) {
            view.setScale(zoom);
            SCOPED_TRACE(locale.name().toStdString() + " at " + std::to_string(zoom));
            const QHeaderView& header = *view.horizontalHeader();
            const int created = header.sectionSize(static_cast<int>(BrowserColumn::created));
            EXPECT_EQ(header.sectionSize(static_cast<int>(BrowserColumn::modified)), created);
            // The 150 floor holds at zoom 0.75 too: zooming out does not shrink the column below
            // it.
            EXPECT_GE(created, 150);
            // Text gets the column less the padding on both sides. A column of exactly 150
            // therefore offers 150 minus twice the padding.
            const qreal room = created - 2 * DetailCells::padding;
            const QFontMetricsF metrics(Theme::font(13 * zoom));
            for (const Date& date : dates) {
                const QString text = DateText::abbreviated(date, locale, zone);
                EXPECT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
                // Eliding returns its input unchanged only when the text fits, so this catches a
                // lost ending even where the measured width is borderline.
                EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, room), text);
            }
        }
    }
    QLocale::setDefault(before);
}

class DetailTableThumbnailTest : public DetailTableTest {};

TEST_F(DetailTableThumbnailTest, OnlyRowsOnScreenAskAndEachAnswerRepaintsItsEntry)
{
    build(false);
    const int64_t many = rows->folder(driveId, root, "Many");
    std::vector<int64_t> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(rows->file(driveId, many, std::string("f").append(std::to_string(i)).append(".jpg")));
    // Only two of the sixty files have a stored picture. Rows without one are still answered,
    // which is why the arrivals below are compared with all rows on screen.
    storeImage("Many/f0.jpg");
    storeImage("Many/f1.jpg");
    browser_ = browser();
    browser_->appearLoad();
    ASSERT_TRUE(settled(*browser_));
    browser_->open(*browser_->entry(many));
    ASSERT_TRUE(settled(*browser_));
    table = std::make_unique<DetailTable>(*m_state, *browser_);
    table->resize(800, 200);
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get(), failureBoundMs));
    QSignalSpy arrived(&table->thumbs(), &FileThumb::arrived);
    table->repaint();
    table->requestThumbnails();
    const int onScreen = static_cast<int>(table->idsOnScreen().size());
    // Loose bounds, as row height depends on the font: several rows must be visible, yet far fewer
    // than sixty, or the equal request count would prove little.
    EXPECT_GT(onScreen, 2);
    EXPECT_LT(onScreen, 20);
    EXPECT_EQ(table->thumbs().requestsMade(), onScreen);
    ASSERT_TRUE(waitUntil([&] { return table->thumbs().unanswered() == 0; }));
    EXPECT_EQ(arrived.count(), onScreen);
    EXPECT_TRUE(m_state->thumbnailImage(drive(), "Many/f0.jpg"));
    // Asked once per version: painting again asks for nothing.
    table->repaint();
    table->requestThumbnails();
    EXPECT_EQ(table->thumbs().requestsMade(), onScreen);
}

TEST_F(DetailTableThumbnailTest, AnAnswerAskedBeforeTheThumbnailsChangedIsDropped)
{
    openTable(true);
    storeImage("DCIM/a.jpg");
    settle();
    QSignalSpy arrived(&table->thumbs(), &FileThumb::arrived);
    // How many requests had been made whenever an answer repainted its entry.
    std::vector<int> madeAtArrival;
    // An answer that arrives while the count still equals asked can only belong to an earlier
    // request. With three requests made before the change, an arrival noted at 3 fails the final
    // check and one noted at 4 passes.
    QObject::connect(&table->thumbs(), &FileThumb::arrived, table.get(),
                     [&] { madeAtArrival.push_back(table->thumbs().requestsMade()); });
    int asked = 0;
    const std::shared_ptr<ThumbnailStore> store = m_state->thumbnailLibrary().store("uuid-Card 1", false);
    ASSERT_TRUE(store);
    {
        // The read waits as behind a job's batch; meanwhile the job reports new thumbnails.
        const ThumbnailStore::Guard held = store->lock();
        table->repaint();
        table->requestThumbnails();
        asked = table->thumbs().requestsMade();
        // With no request outstanding there would be no old answer to drop, and the test would
        // pass without checking anything.
        ASSERT_GE(asked, 1);
        const int64_t before = m_state->thumbsVersion();
        m_thumbs.progress = ThumbnailJobProgress{1, 2, 1, 0};
        m_thumbs.hold = true;
        m_state->startThumbnails(driveId);
        // Waiting inside the locked block fixes the order: the thumbnails change first, and only
        // then can the earlier requests be answered.
        ASSERT_TRUE(waitUntil([&] { return m_state->thumbsVersion() > before; }));
    }
    // The view looks again after the change and gets the picture; no answer to the requests made
    // before the change repaints anything.
    ASSERT_TRUE(waitUntil([&] { return arrived.count() > 0 && table->thumbs().unanswered() == 0; }));
    for (const int made : madeAtArrival)
        EXPECT_GT(made, asked);
    // The job was started with hold set and is let go only after the checks, so its ending cannot
    // disturb the counts.
    m_thumbs.released = true;
}

} // namespace
