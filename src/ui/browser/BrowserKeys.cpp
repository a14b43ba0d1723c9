/*
 * Turns key presses from the content hook into moves in the drive browser; the boolean result
 * tells the hook whether to consume the press or let it carry on. handleKey settles the focus,
 * folder and preview keys according to the layout and passes up and down to upOrDown, which leaves
 * the move to the table under the hook when it finds one and otherwise steps through the browser's
 * items itself. A change of folder ends in focusContent, which has to follow the navigation call
 * because it asks whether the browser is loading to decide when the table may take the focus.
 */
#include "ui/browser/BrowserKeys.h"

#include "ui/browser/DriveBrowser.h"
#include "ui/browser/QuickLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

const QString detailLayout = QStringLiteral("detail");
const QString galleryLayout = QStringLiteral("gallery");
const QString columnsLayout = QStringLiteral("columns");

QAbstractItemView* tableUnder(ArrowKeys& hook)
{
    QWidget* window = hook.window();
    return window ? ArrowKeys::findTableView(window, hook.bounds()) : nullptr;
}

// A key handed to the table itself: Qt keeps a press with the receiver it started at, so moving
// the focus alone would not bring the key to the table.
void sendCopy(QWidget* to, const QKeyEvent& event)
{
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), event.text(), event.isAutoRepeat(), event.count());
    QCoreApplication::sendEvent(to, &copy);
}

} // namespace

BrowserKeys::BrowserKeys(DriveBrowser& browser, QObject* parent) : QObject(parent), m_browser(browser) { }

bool BrowserKeys::handleKey(ArrowKeys::Key key, ArrowKeys& hook)
{
    using Key = ArrowKeys::Key;
    if (!m_browser.drive().rootId)
        return false;
    const QString layout = m_browser.layout();
    const std::vector<int64_t>& selection = m_browser.selection();

    if (key == Key::focus) {
        hook.focus(layout == detailLayout);
        if (layout == columnsLayout)
            return true;
        // An existing selection is kept; with none, the first item is chosen so that the next
        // arrow has a place to start from.
        if (selection.empty() && m_browser.itemCount() > 0)
            m_browser.chooseSelection({m_browser.item(0).id});
        return true;
    }
    // In the columns layout only the focus key is handled here; the other keys go on unconsumed.
    if (layout == columnsLayout)
        return false;

    // With several entries selected, the front one stands for them in the preview, while
    // Key::right also demands that it be the only one.
    const std::optional<Entry> first = m_browser.entry(selection.empty() ? std::nullopt : std::optional(selection.front()));
    switch (key) {
    case Key::left:
        // A path of one folder has nothing above it, so left closes the preview and gives the
        // keyboard back to the sidebar.
        if (m_browser.path().size() < 2) {
            if (QuickLook* quickLook = m_browser.quickLook())
                quickLook->closePanel();
            if (ArrowKeys* sidebar = ArrowKeys::sidebarHook())
                sidebar->focus(true);
            return true;
        }
        m_browser.goUp();
        focusContent(hook);
        return true;
    case Key::right:
        if (first && selection.size() == 1 && first->isDir) {
            std::vector<Entry> deeper = m_browser.path();
            deeper.push_back(*first);
            m_browser.navigateSelectingFirst(std::move(deeper));
            focusContent(hook);
        }
        // Consumed even when nothing opens, as for a file or a multiple selection.
        return true;
    case Key::space:
        if (QuickLook* quickLook = m_browser.quickLook())
            quickLook->toggle(first ? QuickLook::itemFor(m_browser, *first) : std::nullopt);
        return true;
    case Key::enter:
        return false;
    case Key::up:
    case Key::down:
        return upOrDown(key, hook);
    case Key::focus:
        break;
    }
    return false;
}

bool BrowserKeys::upOrDown(ArrowKeys::Key key, ArrowKeys& hook)
{
    if (m_browser.layout() != galleryLayout) {
        if (QAbstractItemView* table = tableUnder(hook)) {
            const QKeyEvent* event = hook.keyEvent();
            QWidget* panel = m_browser.quickLook() ? m_browser.quickLook()->shownPanel() : nullptr;
            // Typed in the preview panel: the table moves its selection and the preview follows.
            if (event && panel && QApplication::activeWindow() == panel) {
                sendCopy(table, *event);
                return true;
            }
            // The focused table gets the press by itself once the hook declines it; a copy sent as
            // well would move the selection twice.
            if (table->hasFocus())
                return false;
            table->setFocus(Qt::OtherFocusReason);
            // With nothing selected, this press only chooses the first item and is not passed on,
            // so the selection does not start a row further down.
            if (m_browser.selection().empty() && m_browser.itemCount() > 0) {
                m_browser.chooseSelection({m_browser.item(0).id});
                return true;
            }
            if (event)
                sendCopy(table, *event);
            return true;
        }
    }
    const std::vector<int64_t>& selection = m_browser.selection();
    const std::size_t count = m_browser.itemCount();
    std::optional<std::size_t> at;
    // Finds the first selected item in listing order, whatever order the ids were selected in.
    // With rows 2 and 5 selected, up goes to row 1 and down to row 3, each replacing the whole
    // selection.
    for (std::size_t i = 0; i < count && !at; ++i) {
        if (std::find(selection.begin(), selection.end(), m_browser.item(i).id) != selection.end())
            at = i;
    }
    // Without a selection both keys aim at row 0. Up from row 0 gives -1, hence the signed type,
    // and the check below leaves the selection alone there, past the last row and in an empty
    // listing.
    const long target = !at ? 0 : key == ArrowKeys::Key::up ? long(*at) - 1 : long(*at) + 1;
    if (target >= 0 && std::size_t(target) < count)
        m_browser.chooseSelection({m_browser.item(std::size_t(target)).id});
    return true;
}

void BrowserKeys::focusContent(ArrowKeys& hook)
{
    if (m_browser.layout() != detailLayout)
        return;
    // One wait at most: a new navigation replaces the one still pending, so a slow earlier folder
    // does not ask for the focus as well.
    disconnect(m_waiting);
    // The hook can be destroyed while the folder loads or before the timer fires, so it is held
    // weakly and tested again before use.
    const QPointer<ArrowKeys> target(&hook);
    const auto focusLater = [target] {
        // The next turn: the table shows the new folder by then.
        QTimer::singleShot(0, target, [target] {
            if (!target)
                return;
            if (QAbstractItemView* table = tableUnder(*target))
                table->setFocus(Qt::OtherFocusReason);
        });
    };
    if (!m_browser.isLoading()) {
        focusLater();
        return;
    }
    m_waiting = connect(&m_browser, &DriveBrowser::loadingChanged, this, [this, focusLater] {
        if (m_browser.isLoading())
            return;
        // The signal also comes for later loads; dropping the connection makes this a single
        // request for the focus.
        disconnect(m_waiting);
        focusLater();
    });
}
