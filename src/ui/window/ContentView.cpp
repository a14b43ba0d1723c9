/*
 * Assembles the main window's content and keeps it in step with the application state and the view
 * settings. Data runs in a circle: a control writes the state or a setting, the resulting signal
 * leads to refresh(), which gathers the facts anew, compares them with the last ones and passes
 * differences to the toolbar and the detail view. showDetail() then either updates the present
 * view or replaces it, depending on its identity. In this circle the toolbar's items must be set
 * before the control values, because the values are chosen by the items on show. The sidebar's
 * width and visibility are kept apart from the facts.
 */
#include "ui/window/ContentView.h"

#include "core/AppState.h"
#include "platform/Settings.h"
#include "ui/browser/ColumnSortMenu.h"
#include "ui/kit/GlassSearchField.h"
#include "ui/kit/GlassSegmented.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/DriveSettingsView.h"
#include "ui/window/AddMenu.h"
#include "ui/window/DetailStack.h"
#include "ui/window/OverviewRules.h"
#include "ui/window/Presentations.h"
#include "ui/window/ScanStatusBar.h"
#include "ui/window/ToolbarRow.h"

#include <QAction>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString driveLayoutKey = QStringLiteral("driveLayout");
const QString drivesLayoutKey = QStringLiteral("drivesLayout");

// The settings the window reacts to. A new layout or scale key has to be added here too, or
// settingChanged() will ignore it.
bool isViewSetting(const QString& key)
{
    return key == driveLayoutKey || key == drivesLayoutKey || key == QLatin1String("gridScale") ||
        key == QLatin1String("listScale") || key == QLatin1String("browserScale");
}

// The task list under the detail view, for the states whose detail view does not show it. The
// window shows or hides the slot; the strip inside hides itself while it has nothing to show.
QWidget* makeScanStatusBar(AppState& state)
{
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ScanStatusBar(state, 4));
    return slot;
}

// The detail column: everything on the theme's background, under the title bar too.
class DetailColumn : public QWidget {
public:
    DetailColumn() { setObjectName(QStringLiteral("detailColumn")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
    }
};

// The split between the sidebar and the detail column: a hairline in the separator colour.
class SeparatorHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().line.resolve(this));
    }
};

class SplitView : public QSplitter {
public:
    SplitView() : QSplitter(Qt::Horizontal) { setHandleWidth(1); }

protected:
    // QSplitter calls this for the handles it creates when widgets are added, which is how the
    // split gets its own painting.
    QSplitterHandle* createHandle() override { return new SeparatorHandle(orientation(), this); }
};

QWidget* emptySidebar()
{
    auto* slot = new QWidget;
    slot->setObjectName(QStringLiteral("sidebarPlaceholder"));
    return slot;
}

// Gives the direction from the kind of the new view alone: a browser enters from the trailing
// side, the overview from the leading one, and search and statistics fade.
DetailStack::Transition transitionOf(ContentRules::DetailKind kind)
{
    switch (kind) {
    case ContentRules::DetailKind::browser:
        return DetailStack::Transition::trailing;
    case ContentRules::DetailKind::overview:
        return DetailStack::Transition::leading;
    case ContentRules::DetailKind::search:
    case ContentRules::DetailKind::stats:
        break;
    }
    return DetailStack::Transition::fade;
}

} // namespace

ContentView::ContentView(AppState& state, QuickLook* quickLook, QWidget* parent)
        : QWidget(parent), m_state(state), m_settings(state.settings()), m_splitter(new SplitView),
          m_sidebar(emptySidebar()), m_detailColumn(new DetailColumn), m_toolbar(new ToolbarRow(state.scheduler())),
          m_detail(new DetailStack), m_statusSlot(makeScanStatusBar(state)),
          m_sidebarAction(new QAction(tr("Hide Sidebar"), this)), m_views(DetailViews::standard(state, quickLook))
{
    setMinimumSize(leastSize);
    ScrollIndicators::hideWithin(this);

    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_splitter->setObjectName(QStringLiteral("split"));
    // Turned off for the whole splitter first and then allowed for index 0 below, so the sidebar
    // can be dragged shut but the detail column cannot. The per-widget call needs the widget to be
    // in the splitter already.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailColumn);
    m_splitter->setCollapsible(0, true);
    // With factors 0 and 1, extra width from enlarging the window goes to the detail column and
    // the sidebar keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Starts as 240 for the sidebar and 1100 - 240 = 860 for the column.
    m_splitter->setSizes({sidebarIdealWidth, 1100 - sidebarIdealWidth});
    // Follows the user's drag; setSizes() does not emit this signal, so setSidebarShown() updates
    // the flag and the text itself.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const int width = m_splitter->sizes().value(0);
        // A width of 0 means dragged shut and is not stored, so the next showing returns to the
        // last open width.
        if (width > 0)
            m_sidebarWidth = width;
        if ((width > 0) != m_sidebarShown) {
            m_sidebarShown = width > 0;
            m_sidebarAction->setText(m_sidebarShown ? tr("Hide Sidebar") : tr("Show Sidebar"));
        }
    });

    auto* column = new QVBoxLayout(m_detailColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    // The stretch of 1 gives the detail view the height that the toolbar and the task list leave
    // over.
    column->addWidget(m_detail, 1);
    column->addWidget(m_statusSlot);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_splitter);

    m_sidebarAction->setObjectName(QStringLiteral("toggleSidebar"));
    m_sidebarAction->setShortcut(QKeySequence(Qt::Key_F9));
    m_sidebarAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_sidebarAction, &QAction::triggered, this, [this] { setSidebarShown(!m_sidebarShown); });
    // A shortcut works only once its action belongs to a widget; adding it here makes F9 work in
    // this window even without a menu that holds the action.
    addAction(m_sidebarAction);

    m_presentations = new Presentations(state, this, DriveSettingsView::factory(state));
    m_toolbar->setAddMenu(new AddMenu(state));
    setColumnSortMenu(new ColumnSortMenu(m_settings));

    // The controls write the coordinator and the settings; what they show comes back through refresh().
    GlassSearchField* search = m_toolbar->searchField();
    connect(search, &GlassSearchField::textEdited, this, [this](const QString& text) { m_state.setSearchText(text); });
    // Focus moves only if the sidebar can take it, itself or through a proxy. The placeholder has
    // neither, so with it the call does nothing.
    search->setFocusHandOff([this] {
        if (m_sidebar->focusPolicy() != Qt::NoFocus || m_sidebar->focusProxy())
            m_sidebar->setFocus(Qt::OtherFocusReason);
    });
    connect(m_toolbar->scopeSwitch(), &GlassTextSegmented::chosen, this,
            [this](bool all) { m_state.setSearchAllDrives(all); });
    connect(m_toolbar->layoutPicker(), &GlassSegmented::chosen, this, [this](const QString& id) {
        // One picker serves two settings: the items on show at the moment of the click decide
        // whether the choice belongs to a single drive's layout or to the overview's.
        const ContentRules::LayoutPicker picker = m_toolbar->items().layoutPicker;
        if (picker != ContentRules::LayoutPicker::none)
            m_settings.setValue(picker == ContentRules::LayoutPicker::browser ? driveLayoutKey : drivesLayoutKey, id);
    });
    connect(m_toolbar->slider(), &GlassSlider::valueEdited, this, [this](double value) {
        // The key comes from the current items, since the same slider stands for the browser, list
        // or grid scale. Without a slider among the items the value is dropped.
        if (const std::optional<ContentRules::ScaleControl>& slider = m_toolbar->items().slider)
            m_settings.setValue(slider->key, OverviewRules::storedScale(value));
    });

    connect(&state, &AppState::selectionChanged, this, &ContentView::selectionChanged);
    connect(&state, &AppState::drivesChanged, this, &ContentView::refresh);
    connect(&state, &AppState::searchTextChanged, this, &ContentView::refresh);
    connect(&state, &AppState::searchAllDrivesChanged, this, &ContentView::refresh);
    connect(&m_settings, &Settings::valueChanged, this, &ContentView::settingChanged);

    // Recorded before any signal can arrive, so that an announcement repeating the starting
    // selection is not taken for a change.
    m_selection = state.selection();
    m_facts = gatherFacts();
    m_toolbar->showItems(ContentRules::toolbarItems(m_facts));
    m_toolbar->searchField()->setPrompt(ContentRules::searchPrompt(m_facts));
    m_toolbar->searchField()->setText(m_facts.searchText);
    showControlValues();
    // Forced, so the first view is made and put up without a transition.
    showDetail(m_facts, true);
}

ContentView::~ContentView() = default;

QWidget* ContentView::detailView() const
{
    return m_detail->current();
}

ContentRules::Facts ContentView::gatherFacts() const
{
    ContentRules::Facts facts;
    facts.searchText = m_state.searchText();
    facts.searchAllDrives = m_state.searchAllDrives();
    facts.selection = m_state.selection();
    // The record is looked up afresh on each gathering, so an edit to the selected drive makes the
    // facts differ and reaches the browser. It stays empty if the drive is not found.
    if (facts.selection && facts.selection->isDrive())
        facts.selectedDrive = m_state.drive(facts.selection->driveId());
    facts.hasDrives = !m_state.drives().empty();
    facts.driveLayout = m_settings.text(driveLayoutKey, QStringLiteral("detail"));
    facts.drivesLayout = m_settings.text(drivesLayoutKey, QStringLiteral("grid"));
    return facts;
}

void ContentView::refresh()
{
    const ContentRules::Facts facts = gatherFacts();
    // Several signals can follow from one action; those that leave the facts equal end here and
    // touch no widget.
    if (facts == m_facts)
        return;
    // The new facts are stored before the widgets are touched: showControlValues() reads them from
    // the member, and a nested refresh() compares against the new state.
    const ContentRules::Facts before = std::exchange(m_facts, facts);

    m_toolbar->showItems(ContentRules::toolbarItems(facts));
    m_toolbar->searchField()->setPrompt(ContentRules::searchPrompt(facts));
    // Typing arrives here through the state as well; the field is written only when the text
    // differs from the last facts, not for every other change.
    if (facts.searchText != before.searchText)
        m_toolbar->searchField()->setText(facts.searchText);
    showControlValues();
    showDetail(facts, false);
}

void ContentView::showControlValues()
{
    const ContentRules::ToolbarItems& items = m_toolbar->items();
    {
        // Blocks the control's signals while it is set, so that showing a value cannot be taken
        // for a choice by the user and written back. The picker and the slider below are treated
        // the same way.
        const QSignalBlocker quiet(m_toolbar->scopeSwitch());
        m_toolbar->scopeSwitch()->setSelection(m_facts.searchAllDrives);
    }
    if (items.layoutPicker != ContentRules::LayoutPicker::none) {
        const QSignalBlocker quiet(m_toolbar->layoutPicker());
        // An unknown value selects no segment.
        m_toolbar->layoutPicker()->setSelection(items.layoutPicker == ContentRules::LayoutPicker::browser
                                                    ? m_facts.driveLayout
                                                    : m_facts.drivesLayout);
    }
    if (items.slider) {
        const QSignalBlocker quiet(m_toolbar->slider());
        // The slider's value is read from the settings, not from the facts. The fallback 1.0 lies
        // inside each of the three ranges, for example 0.7 to 1.5 for the list.
        m_toolbar->slider()->setValue(m_settings.real(items.slider->key, 1.0, items.slider->minimum, items.slider->maximum));
    }
}

// Decides between keeping and replacing the detail view. With `force` a new view is made even for
// the same identity, and no transition plays.
void ContentView::showDetail(const ContentRules::Facts& facts, bool force)
{
    using ContentRules::DetailKind;
    const ContentRules::DetailIdentity identity = ContentRules::detailIdentity(facts);
    // Done before the early return below, because the task list's place can change while the view
    // stays the same, for example when a drive's layout switches to "columns".
    m_statusSlot->setVisible(!ContentRules::hidesScanStatusBar(facts));

    // An empty m_identity equals no identity. Drive 5 with an edited name is still {browser, 5}
    // and is updated in place; drive 7 gives {browser, 7} and a new view.
    if (!force && m_identity == identity) {
        // The same view goes on with what changed under it.
        if (identity.kind == DetailKind::browser)
            m_views.updateBrowser(m_detail->current(), *facts.selectedDrive);
        else if (identity.kind == DetailKind::search)
            m_views.updateSearch(m_detail->current(), facts.searchText, ContentRules::searchScopeDriveId(facts));
        // The statistics and the overview are handed nothing here: their makers take no facts, so
        // there is nothing to pass on.
        return;
    }
    m_identity = identity;
    QWidget* view = nullptr;
    switch (identity.kind) {
    case DetailKind::search:
        view = m_views.makeSearch(facts.searchText, ContentRules::searchScopeDriveId(facts));
        break;
    case DetailKind::browser:
        // The drive is present here, since detailIdentity() gives the browser kind only for facts
        // that hold one.
        view = m_views.makeBrowser(*facts.selectedDrive);
        break;
    case DetailKind::stats:
        view = m_views.makeStats();
        break;
    case DetailKind::overview:
        view = m_views.makeOverview();
        break;
    }
    // Transitions play only for changes their maker animates (opening a drive from the overview).
    m_detail->replace(view, transitionOf(identity.kind), force ? std::nullopt : AnimatedChange::current());
}

void ContentView::selectionChanged()
{
    // The coordinator announces every write, the same value included: only a real change of
    // selection starts the new one with the scope "This Drive".
    if (m_state.selection() != m_selection) {
        // Stored before the scope is reset, so that if the reset leads back here the selection
        // already counts as known.
        m_selection = m_state.selection();
        if (m_state.searchAllDrives())
            m_state.setSearchAllDrives(false);
    }
    // Runs for a repeated selection too; with equal facts it returns without effect.
    refresh();
}

void ContentView::settingChanged(const QString& key)
{
    // Other settings change nothing in this window, so they do not cost a gathering of the facts.
    if (!isViewSetting(key))
        return;
    refresh();
    // A scale written elsewhere (the overview's zoom) moves the slider; the facts hold no scale.
    showControlValues();
}

void ContentView::setDetailViews(DetailViews views)
{
    m_views = std::move(views);
    // Forced because the identity is unchanged while the makers are new; without it the view of
    // the former makers would stay on screen.
    showDetail(m_facts, true);
}

// Takes ownership of `sidebar` and deletes the present one, so it must be a different widget and
// not null. Pointers obtained earlier from sidebar() are invalid afterwards.
void ContentView::setSidebar(QWidget* sidebar)
{
    sidebar->setMinimumWidth(sidebarMinimumWidth);
    sidebar->setMaximumWidth(sidebarMaximumWidth);
    // Taken before the exchange and restored at the end, so the new sidebar has the old one's
    // width, or stays hidden if that was 0.
    const QList<int> sizes = m_splitter->sizes();
    m_splitter->replaceWidget(0, sidebar);
    // replaceWidget() leaves the replaced widget without a parent, so nothing else would delete
    // it.
    delete m_sidebar;
    m_sidebar = sidebar;
    m_splitter->setCollapsible(0, true);
    m_splitter->setSizes(sizes);
}

void ContentView::setAddMenu(QWidget* menu)
{
    m_toolbar->setAddMenu(menu);
}

void ContentView::setColumnSortMenu(QWidget* menu)
{
    m_toolbar->setSortMenu(menu);
}

void ContentView::setDriveSettingsFactory(DriveSettingsFactory factory)
{
    m_presentations->setDriveSettingsFactory(std::move(factory));
}

void ContentView::setSidebarShown(bool shown)
{
    if (shown == m_sidebarShown)
        return;
    const QList<int> sizes = m_splitter->sizes();
    // Before the first layout the sizes are all 0: the window's width stands in.
    const int total = std::max(sizes.value(0) + sizes.value(1), std::max(m_splitter->width(), 1100));
    if (shown) {
        // The remembered width is brought into the range 200 to 320. With 240 remembered and a
        // total of 1100 the sizes become {240, 860}.
        const int width = std::clamp(m_sidebarWidth, sidebarMinimumWidth, sidebarMaximumWidth);
        m_splitter->setSizes({width, std::max(total - width, 0)});
    } else {
        // Remembers the width for the next showing; a size of 0, as before the first layout, must
        // not replace a usable width.
        if (sizes.value(0) > 0)
            m_sidebarWidth = sizes.value(0);
        m_splitter->setSizes({0, total});
    }
    m_sidebarShown = shown;
    m_sidebarAction->setText(shown ? tr("Hide Sidebar") : tr("Show Sidebar"));
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window coming back from minimised: not a new showing.
    if (event->spontaneous())
        return;
    // On the next turn: the unused-thumbnails question is modal and must not run inside the show.
    QMetaObject::invokeMethod(this, &ContentView::appearSetup, Qt::QueuedConnection);
}

// The connected drives' thumbnails are started first, so they do not wait for the user's answer to
// the question that the second call may ask.
void ContentView::appearSetup()
{
    m_state.startThumbnailsForConnectedDrives();
    m_state.deleteUnusedThumbnails();
}
