/*
 * Drives the drive browser by keyboard and checks where selection, folder, focus and preview end
 * up. The fixture puts the browser view beside a sidebar list in one window and gives the preview
 * panel a window of its own. A test builds the catalog first, then calls showWindow, which returns
 * once the window is active and the first listing has loaded. The large table test hands keys
 * straight to the key handler to see its answer, while the later tests send real key and mouse
 * events so that Qt's own routing takes part.
 */
#include "BrowserFixture.h"

#include "support/FailureBound.h"
#include "support/OpenFiles.h"

#include "ui/browser/BrowserKeys.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/GalleryView.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Key = ArrowKeys::Key;

// The browser in a window beside a sidebar list under the sidebar's hook, as the main window
// holds them, with a preview.
class BrowserKeysTest : public BrowserFixture {
protected:
    // Both windows are built on m_state, so they have to go before the base class tears down. As
    // plain members they would live on until the fixture's destructor. A test that never showed
    // them resets null pointers, which does nothing.
    void TearDown() override
    {
        quickLook.reset();
        window.reset();
        BrowserFixture::TearDown();
    }

    // Valid only after showWindow, which creates quickLook.
    PreviewPanel& panel() { return *quickLook->panel(); }

    // Needs a started coordinator and a driveId it knows, because drive() dereferences the lookup.
    // The view and the sidebar list belong to the window through its layouts, so the raw pointers
    // kept here are good until window is reset.
    DriveBrowserView& showWindow()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        auto* sidebar = new QWidget;
        auto* sidebarLayout = new QHBoxLayout(sidebar);
        sidebarList = new QListWidget;
        sidebarList->addItems({QStringLiteral("Overview"), QStringLiteral("Card 1")});
        sidebarLayout->addWidget(sidebarList);
        sidebar->setFixedWidth(160);
        new ArrowKeys(sidebar, ArrowKeys::Role::sidebar);
        // The panel a window of its own, as a window manager lets it take the keyboard.
        quickLook = std::make_unique<QuickLook>(m_state.get(), nullptr);
        // Counting beeps tells a key that was turned down audibly from one that was quietly
        // handled.
        quickLook->setBeeper([this] { ++beeps; });
        view = new DriveBrowserView(*m_state, drive(), quickLook.get());
        layout->addWidget(sidebar);
        layout->addWidget(view, 1);
        window->resize(1200, 700);
        window->show();
        window->activateWindow();
        // Qt reports no focus widget while none of the application's windows is active, so the
        // focus checks depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
        EXPECT_TRUE(settled(view->browser()));
        return *view;
    }

    // The root is reached as the front of the path, other folders through their entry. That entry
    // has to be known to the browser: in the cases below, each one that opens a subfolder follows
    // one that ended in the root, where the subfolder is listed.
    void openFolder(int64_t id)
    {
        if (id == root)
            view->browser().navigate({view->browser().path().front()});
        else
            view->browser().open(*view->browser().entry(id));
        ASSERT_TRUE(settled(view->browser()));
    }

    // What keeps the keyboard now, once queued focus changes have run.
    QWidget* focused()
    {
        settled(view->browser());
        settle();
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    std::unique_ptr<QWidget> window;
    DriveBrowserView* view = nullptr;
    QListWidget* sidebarList = nullptr;
    std::unique_ptr<QuickLook> quickLook;
    int beeps = 0;
};

// The files of the fixture's catalog under a mount point of its own: the folders and the two photos.
void makeDcimWithTwoPhotos(const QTemporaryDir& mount)
{
    ASSERT_TRUE(QDir().mkpath(mount.filePath(QStringLiteral("DCIM/100CANON"))));
    // The photos are created empty. The tests look at which path is previewed and whether it is
    // still open, not at the picture.
    for (const char* name : {"DCIM/a.jpg", "DCIM/b.jpg"}) {
        QFile file(mount.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

TEST_F(BrowserKeysTest, TheKeysWalkTheListingTheFoldersAndThePreview)
{
    build(false);
    // Added before the browser is built, so its first listing already holds the folder.
    const int64_t empty = rows->folder(driveId, root, "Empty");
    DriveBrowserView& v = showWindow();
    // The hook is the browser view itself. Unchecked means the case makes no claim about focus.
    enum class Focus { unchecked, table, hook, sidebar };
    // The fields up to panelOpen set the scene, and those after the key are what is expected. A
    // key can be handled without changing anything, as right on a file is; handled is false where
    // the handler declines the key, as it does return.
    struct Case {
        const char* what;
        const char* layout;
        int64_t folder;
        std::vector<int64_t> selected;
        bool panelOpen;
        Key key;
        bool handled;
        int64_t folderAfter;
        std::vector<int64_t> selectedAfter;
        Focus focus;
        int beeps;
    };
    // The rows run dcim, notes, empty, and the gallery stops at both ends: up on dcim stays there,
    // down on empty too. Left in dcim with a.jpg selected goes to the root and selects dcim, the
    // folder just left.
    const std::vector<Case> cases = {
        {"focus selects the first row", "detail", root, {}, false, Key::focus, true, root, {dcim}, Focus::table, 0},
        {"focus on an empty folder", "detail", empty, {}, false, Key::focus, true, empty, {}, Focus::unchecked, 0},
        {"focus in columns", "columns", root, {}, false, Key::focus, true, root, {}, Focus::hook, 0},
        {"other keys in columns", "columns", root, {}, false, Key::down, false, root, {}, Focus::unchecked, 0},
        {"left at the root", "detail", root, {notes}, true, Key::left, true, root, {notes}, Focus::sidebar, 0},
        {"left in a subfolder", "detail", dcim, {a}, false, Key::left, true, root, {dcim}, Focus::table, 0},
        {"right on an empty folder", "detail", root, {empty}, false, Key::right, true, empty, {}, Focus::unchecked, 0},
        {"right on a file", "detail", root, {notes}, false, Key::right, true, root, {notes}, Focus::unchecked, 0},
        {"right with two rows", "detail", root, {dcim, notes}, false, Key::right, true, root, {dcim, notes},
         Focus::unchecked, 0},
        {"space with nothing", "detail", root, {}, false, Key::space, true, root, {}, Focus::unchecked, 1},
        {"space closes the panel", "detail", root, {}, true, Key::space, true, root, {}, Focus::unchecked, 0},
        {"return in detail", "detail", root, {dcim}, false, Key::enter, false, root, {dcim}, Focus::unchecked, 0},
        {"gallery down with nothing", "gallery", root, {}, false, Key::down, true, root, {dcim}, Focus::unchecked, 0},
        {"gallery up on the first", "gallery", root, {dcim}, false, Key::up, true, root, {dcim}, Focus::unchecked, 0},
        {"gallery down on the last", "gallery", root, {empty}, false, Key::down, true, root, {empty},
         Focus::unchecked, 0},
        {"gallery down", "gallery", root, {dcim}, false, Key::down, true, root, {notes}, Focus::unchecked, 0},
        {"return in gallery", "gallery", root, {dcim}, false, Key::enter, false, root, {dcim}, Focus::unchecked, 0},
    };
    // The listing's order, which the cases above rely on.
    ASSERT_EQ(ids(v.browser().items()), (std::vector<int64_t>{dcim, notes, empty}));
    // All cases share one window, so layout, folder, selection, panel, focus and beeps are set
    // anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_state->settings().setValue(DriveBrowser::layoutKey, QString::fromLatin1(c.layout));
        openFolder(c.folder);
        v.browser().chooseSelection(c.selected);
        if (c.panelOpen)
            panel().show();
        // Showing the panel may have taken the activation, and setFocus takes effect only in an
        // active window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
        // Starting from the view keeps a table or sidebar focus left by the previous case from
        // passing for this one's result.
        v.setFocus();
        beeps = 0;

        EXPECT_EQ(v.keys()->handleKey(c.key, *v.keyHook()), c.handled);
        // A key that changes folder starts a listing, so path and selection are read once it has
        // finished.
        ASSERT_TRUE(settled(v.browser()));
        EXPECT_EQ(v.browser().path().back().id, c.folderAfter);
        EXPECT_EQ(v.browser().selection(), c.selectedAfter);
        EXPECT_EQ(beeps, c.beeps);
        // Two cases begin with the panel open, left at the root and space, and both keys must
        // close it. The others must not open it.
        EXPECT_FALSE(panel().isVisible());
        switch (c.focus) {
        case Focus::table: EXPECT_EQ(focused(), v.table()); break;
        case Focus::hook: EXPECT_EQ(focused(), &v); break;
        case Focus::sidebar: EXPECT_EQ(focused(), sidebarList); break;
        case Focus::unchecked: break;
        }
        // A failed expectation does not end the loop, so the panel is closed here for the next
        // case.
        panel().hide();
    }
}

TEST_F(BrowserKeysTest, ADriveNeverScannedDeclinesEveryKey)
{
    // The drive gets no root folder, unlike in build, so there is nothing to list. Even space,
    // which beeps on an empty selection elsewhere, has to stay silent.
    rows = std::make_unique<CatalogRows>(m_db->file());
    driveId = rows->drive("Card 1");
    start();
    DriveBrowserView& v = showWindow();
    for (const Key key : {Key::left, Key::right, Key::up, Key::down, Key::space, Key::enter, Key::focus})
        EXPECT_FALSE(v.keys()->handleKey(key, *v.keyHook()));
    EXPECT_EQ(beeps, 0);
}

TEST_F(BrowserKeysTest, DownTypedOutsideTheTableMovesItsSelectionOnce)
{
    build(false);
    DriveBrowserView& v = showWindow();
    v.browser().chooseSelection({dcim});
    v.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &v);
    QTest::keyClick(&v, Qt::Key_Down);
    // The rows are dcim, notes and empty. Had both the key handler and the table acted on the one
    // press, the selection would have reached empty.
    EXPECT_EQ(v.browser().selection(), std::vector<int64_t>{notes});
    EXPECT_EQ(QApplication::focusWidget(), v.table());
    // Now the table has the keyboard and moves by itself.
    QTest::keyClick(v.table(), Qt::Key_Up);
    EXPECT_EQ(v.browser().selection(), std::vector<int64_t>{dcim});
}

TEST_F(BrowserKeysTest, DownTypedInThePanelMovesTheTableAndThePreviewFollows)
{
    QTemporaryDir mount;
    makeDcimWithTwoPhotos(mount);
    // A failed ASSERT in a helper returns from the helper alone, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    // The card is mounted at the real directory, so the catalog's DCIM/a.jpg leads to a file that
    // exists.
    build(true, mount.path().toStdString());
    DriveBrowserView& v = showWindow();
    openFolder(dcim);
    v.browser().chooseSelection({a});
    v.table()->setFocus();
    QTest::keyClick(v.table(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
    ASSERT_TRUE(quickLook->item() && quickLook->item()->archived);
    EXPECT_EQ(quickLook->item()->archived->path, "DCIM/a.jpg");
    // The browser's window kept the keyboard.
    EXPECT_EQ(QApplication::activeWindow(), window.get());

    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel(), failureBoundMs));
    // The folder also holds 100CANON, so the row after a.jpg is taken from the listing instead of
    // being assumed.
    const int64_t next = v.browser().item(std::size_t(*v.browser().row(a)) + 1).id;
    QTest::keyClick(&panel(), Qt::Key_Down);
    EXPECT_EQ(v.browser().selection(), std::vector<int64_t>{next});
    // The selection has moved by now, but the preview may follow later and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return quickLook->item()->archived->path != "DCIM/a.jpg"; }));
    EXPECT_EQ(quickLook->item()->archived->path, "DCIM/" + v.browser().entry(next)->name);
    // Drawn, the file is let go of.
    ASSERT_TRUE(waitUntil([&] { return !panel().isDecoding(); }));
    // On a real card a file left open would keep the volume from being unmounted.
    EXPECT_EQ(openFilesUnder(mount.path().toStdString()), std::vector<std::string>{});
}

TEST_F(BrowserKeysTest, AClickInTheGalleryTakesTheKeyboardFromTheSearchField)
{
    QTemporaryDir mount;
    makeDcimWithTwoPhotos(mount);
    if (HasFatalFailure())
        return;
    build(true, mount.path().toStdString());
    // Set before the window is built, so the view comes up in the gallery.
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    DriveBrowserView& v = showWindow();
    auto* search = new QLineEdit;
    window->layout()->addWidget(search);
    search->show();
    openFolder(dcim);
    GalleryView* gallery = v.gallery();
    ASSERT_TRUE(gallery && gallery->isVisible());
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("holiday"));
    ASSERT_EQ(QApplication::focusWidget(), search);

    ASSERT_TRUE(gallery->tileRect(a));
    // A scroll area receives its mouse events on the viewport, so the click goes there, at the
    // centre of the tile.
    QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, gallery->tileRect(a)->center().toPoint());
    EXPECT_EQ(v.browser().selection(), std::vector<int64_t>{a});
    EXPECT_EQ(QApplication::focusWidget(), gallery);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // A space that still reached the search field would have made this "holiday" with a trailing
    // blank.
    EXPECT_EQ(search->text(), QStringLiteral("holiday"));
    ASSERT_TRUE(waitUntil([&] { return panel().isVisible(); }));
    ASSERT_TRUE(quickLook->item() && quickLook->item()->archived);
    EXPECT_EQ(quickLook->item()->archived->path, "DCIM/a.jpg");

    // The arrows move the selection there, and the preview follows.
    const int64_t next = v.browser().item(std::size_t(*v.browser().row(a)) + 1).id;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(v.browser().selection(), std::vector<int64_t>{next});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(search->text(), QStringLiteral("holiday"));
    // The mount directory is deleted when the test returns, so a decode still reading from it has
    // to end first.
    ASSERT_TRUE(waitUntil([&] { return !panel().isDecoding(); }));
}

} // namespace
