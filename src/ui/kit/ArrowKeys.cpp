#include "ui/kit/ArrowKeys.h"

#include "core/Scheduler.h"
#include "ui/kit/CurrentEvent.h"
#include "ui/kit/PreviewPanelControl.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

QPointer<ArrowKeys> g_sidebarHook;
QPointer<ArrowKeys> g_contentHook;
PreviewPanelControl* g_previewPanel = nullptr;

constexpr int focusListDelayMs = 200;

Scheduler& timers()
{
    static TimerScheduler scheduler;
    return scheduler;
}

// What part of `widget` its ancestors leave in sight, in its window's coordinates. (Not
// visibleRegion(): that also takes away the widget's own opaque children, and a table's viewport
// and headers cover all of it.)
QRect visibleRectInWindow(const QWidget* widget)
{
    if (!widget->isVisible())
        return {};
    const QWidget* window = widget->window();
    QRect visible(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        visible &= QRect(w->mapTo(window, QPoint()), w->size());
    return visible & window->rect();
}

bool editsText(const QWidget* widget)
{
    // An item view's open editor is a line edit too. Item views also carry
    // WA_InputMethodEnabled, so that attribute cannot tell text apart.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

bool hasSheet(const QWidget* window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget* w) {
        return w != window && w->isVisible() && w->windowModality() == Qt::WindowModal && w->parentWidget() &&
            w->parentWidget()->window() == window;
    });
}

} // namespace

// The application-wide filter of one attached hook. It holds the hook weakly: once the hook is
// gone every key press passes.
class ArrowKeys::Monitor : public QObject {
public:
    explicit Monitor(ArrowKeys* hook) : m_hook(hook) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt shows one press to the application's filters on its way to the window, then to the
        // focus widget and to each parent that ignores it. Acting on the delivery to the focus
        // widget (the window itself when nothing has the focus) acts once.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        QWidget* window = receiver->window();
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        if (receiver != target)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_hook) {
            Facts facts;
            facts.hookAlive = false;
            return filter(facts, {}) != Verdict::pass;
        }
        return m_hook->handleKey(receiver, key);
    }

private:
    QPointer<ArrowKeys> m_hook;
};

ArrowKeys::ArrowKeys(QWidget* host, Role role, bool focusList, Scheduler* scheduler)
        : QObject(host), m_host(host), m_role(role), m_focusList(focusList),
          m_scheduler(scheduler ? scheduler : &timers())
{
    if (role == Role::content && host->focusPolicy() == Qt::NoFocus)
        host->setFocusPolicy(Qt::TabFocus);
    host->installEventFilter(this);
    if (host->isVisible())
        attach();
}

ArrowKeys::~ArrowKeys() = default;

QWidget* ArrowKeys::window() const
{
    return m_host && m_host->isVisible() ? m_host->window() : nullptr;
}

QRect ArrowKeys::bounds() const
{
    if (!m_host)
        return {};
    return QRect(m_host->mapTo(m_host->window(), QPoint()), m_host->size());
}

ArrowKeys* ArrowKeys::sidebarHook()
{
    return g_sidebarHook;
}

ArrowKeys* ArrowKeys::contentHook()
{
    return g_contentHook;
}

void ArrowKeys::setPreviewPanel(PreviewPanelControl* panel)
{
    g_previewPanel = panel;
}

PreviewPanelControl* ArrowKeys::previewPanel()
{
    return g_previewPanel;
}

bool ArrowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        // A stacked widget only hides its pages, so showing and hiding is what puts a hook in its
        // window and takes it out. The system hides a minimised window's widgets (spontaneously)
        // without taking them out of it.
        if (event->type() == QEvent::Show && !m_monitor)
            attach();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            detach();
    }
    return QObject::eventFilter(watched, event);
}

void ArrowKeys::attach()
{
    detach();
    if (!window())
        return;
    if (m_role == Role::sidebar)
        g_sidebarHook = this;
    else if (m_role == Role::content)
        g_contentHook = this;
    if (m_focusList && (CurrentEvent::isLeftMouseDown() || CurrentEvent::isLeftMouseUp()) &&
        (!g_sidebarHook || !g_sidebarHook->hasFocusInside()))
        m_scheduler->after(focusListDelayMs, this, [this] { focusListAfterClick(); });
    m_monitor = std::make_unique<Monitor>(this);
}

void ArrowKeys::detach()
{
    m_monitor.reset();
}

void ArrowKeys::focusListAfterClick()
{
    QWidget* w = window();
    if (!w)
        return;
    if (QAbstractItemView* list = findTableView(w, bounds()))
        list->setFocus(Qt::OtherFocusReason);
}

void ArrowKeys::focus(bool preferList)
{
    QWidget* w = window();
    if (!w)
        return;
    if (preferList) {
        if (QAbstractItemView* list = findTableView(w, bounds())) {
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (m_role == Role::content)
        m_host->setFocus(Qt::OtherFocusReason);
}

bool ArrowKeys::hasFocusInside() const
{
    const QWidget* w = window();
    const QWidget* focused = w ? w->focusWidget() : nullptr;
    if (!focused)
        return false;
    return focused == m_host || visibleRectInWindow(focused).intersects(bounds());
}

bool ArrowKeys::focusElsewhere() const
{
    const QWidget* w = window();
    const auto* list = w ? qobject_cast<const QAbstractItemView*>(w->focusWidget()) : nullptr;
    return list && !visibleRectInWindow(list).intersects(bounds());
}

QAbstractItemView* ArrowKeys::findTableView(QWidget* root, const QRect& rect)
{
    if (auto* list = qobject_cast<QAbstractItemView*>(root); list && list->isVisible()) {
        // A list scrolled wholly out of sight shows nothing, so it has no middle to point at.
        const QRect visible = visibleRectInWindow(list);
        if (!visible.isEmpty() && QRectF(rect).contains(QRectF(visible).center()))
            return list;
    }
    for (QObject* child : root->children()) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow())
            continue;
        if (QAbstractItemView* found = findTableView(widget, rect))
            return found;
    }
    return nullptr;
}

std::optional<ArrowKeys::Key> ArrowKeys::keyFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Up:
        return Key::up;
    case Qt::Key_Down:
        return Key::down;
    case Qt::Key_Space:
        return Key::space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::enter;
    default:
        return std::nullopt;
    }
}

ArrowKeys::Verdict ArrowKeys::filter(const Facts& f, const Offer& offer)
{
    if (!f.hookAlive || !f.hookInWindow)
        return Verdict::pass;
    if (!f.eventHasWindow || (!f.eventInHookWindow && !f.typedInPanel))
        return Verdict::pass;
    if (!f.hookWindowActive && !f.typedInPanel)
        return Verdict::pass;
    if (f.sheetOpen)
        return Verdict::pass;
    // The keypad flag rides on keys of the numeric pad (its Enter among them); it is no modifier.
    if (f.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Verdict::pass;
    if (f.textObjectFocused)
        return Verdict::pass;
    if (f.key == Qt::Key_Escape && f.panelVisible)
        return Verdict::closePanel;
    if (f.role == Role::sidebar ? !f.focusInside : f.focusElsewhere)
        return Verdict::pass;
    const std::optional<Key> key = keyFor(f.key);
    if (!key || !offer)
        return Verdict::pass;
    return offer(*key).value_or(false) ? Verdict::consume : Verdict::pass;
}

bool ArrowKeys::handleKey(QWidget* receiver, QKeyEvent* event)
{
    QWidget* hookWindow = window();
    QWidget* eventWindow = receiver->window();
    QWidget* panel = g_previewPanel ? g_previewPanel->shownPanel() : nullptr;
    const bool panelVisible = panel != nullptr;

    Facts facts;
    facts.hookInWindow = hookWindow != nullptr;
    if (hookWindow) {
        facts.eventInHookWindow = eventWindow == hookWindow;
        facts.typedInPanel = panelVisible && eventWindow == panel;
        facts.hookWindowActive = QApplication::activeWindow() == hookWindow;
        facts.sheetOpen = hasSheet(hookWindow);
        facts.modifiers = event->modifiers();
        facts.textObjectFocused = hookWindow->focusWidget() && editsText(hookWindow->focusWidget());
        facts.panelVisible = panelVisible;
        facts.role = m_role;
        facts.focusInside = hasFocusInside();
        facts.focusElsewhere = focusElsewhere();
        facts.key = event->key();
    }

    const QPointer<ArrowKeys> alive(this);
    const Verdict verdict = filter(facts, [&](Key key) -> std::optional<bool> {
        if (!m_handler)
            return std::nullopt;
        // A copy: the handler may replace itself, or destroy the hook with its view.
        const Handler handler = m_handler;
        m_keyEvent = event;
        const bool handled = handler(key, *this);
        if (alive)
            m_keyEvent = nullptr;
        return handled;
    });
    if (verdict == Verdict::pass)
        return false;
    if (verdict == Verdict::closePanel && g_previewPanel)
        g_previewPanel->closePanel();
    event->accept();
    return true;
}
