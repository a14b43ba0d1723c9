#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PreviewPanelControl;
class QAbstractItemView;
class QKeyEvent;
class Scheduler;

// The keyboard navigation hook: a view puts one on itself to receive the navigation keys (the
// arrows, Space, Return and Enter) from wherever they are typed in its window, as long as the view
// is shown. Each key press runs through a fixed set of rules (key window, sheets, modifiers, text
// editing, which list holds the focus); a key that survives them goes to the view's handler, and
// only a key the handler takes is consumed; everything else goes on as if the hook were not there.
//
// The sidebar's hook and the content area's hook are reachable from everywhere (sidebarHook(),
// contentHook()), so any view can hand the keyboard focus to the sidebar or to the content area.
// Main thread only.
class ArrowKeys : public QObject {
    Q_OBJECT
public:
    enum class Key { left, right, up, down, space, enter, focus };
    enum class Role { sidebar, content, inner };
    // True when the key was handled: the key press then goes no further.
    using Handler = std::function<bool(Key, ArrowKeys&)>;

    // A hook on `host`, owned by it. With `focusList`, a hook shown by a left click hands the focus
    // to the list under it 0.2 s later (through `scheduler`; timers when none is given). A content
    // hook's host accepts the keyboard focus.
    ArrowKeys(QWidget* host, Role role, bool focusList = false, Scheduler* scheduler = nullptr);
    ~ArrowKeys() override;

    QWidget* host() const { return m_host; }
    Role role() const { return m_role; }
    bool focusList() const { return m_focusList; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const Handler& handler() const { return m_handler; }
    // The key press being handled, only while the handler runs (a handler may pass it on).
    const QKeyEvent* keyEvent() const { return m_keyEvent; }

    // The window the hook is in: its host's, while the host is shown.
    QWidget* window() const;
    // The host's rect in window coordinates.
    QRect bounds() const;

    // Gives the keyboard focus to this hook's view: with `preferList`, to the first list whose
    // middle lies inside the hook; else (or when there is none) a content hook takes it itself.
    void focus(bool preferList);
    // The window's focus widget is the host or shows some of itself inside the hook.
    bool hasFocusInside() const;
    // The window's focus widget is a list lying wholly outside the hook.
    bool focusElsewhere() const;

    // The most recently shown hook of each role; empty once that hook is destroyed.
    static ArrowKeys* sidebarHook();
    static ArrowKeys* contentHook();

    // The preview panel that keys typed in it and Escape apply to; set by whoever owns the panel,
    // none until then and after it is cleared.
    static void setPreviewPanel(PreviewPanelControl* panel);
    static PreviewPanelControl* previewPanel();

    // The first shown list (depth first from `root`, parents before children) whose visible middle
    // lies inside `rect` (window coordinates).
    static QAbstractItemView* findTableView(QWidget* root, const QRect& rect);

    // What the filter looks at when a key press reaches the hook.
    struct Facts {
        bool hookAlive = true;
        bool hookInWindow = true;
        bool eventHasWindow = true;
        bool eventInHookWindow = true;
        // The press was typed in the preview panel while it is shown.
        bool typedInPanel = false;
        bool hookWindowActive = true;
        // A window-modal dialog is open on the hook's window.
        bool sheetOpen = false;
        Qt::KeyboardModifiers modifiers;
        // The hook window's focus widget edits text.
        bool textObjectFocused = false;
        bool panelVisible = false;
        Role role = Role::content;
        bool focusInside = false;
        bool focusElsewhere = false;
        int key = 0; // Qt::Key
    };
    enum class Verdict { pass, consume, closePanel };
    // What the hook answers for one key to the handler: handled or not; none without a handler.
    using Offer = std::function<std::optional<bool>(Key)>;
    // The filter: pass the press on, consume it, or close the preview panel and consume it. `offer`
    // is called (at most once) when the key reaches the handler.
    static Verdict filter(const Facts& facts, const Offer& offer);
    static std::optional<Key> keyFor(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Monitor;

    void attach();
    void detach();
    void focusListAfterClick();
    bool handleKey(QWidget* receiver, QKeyEvent* event);

    QPointer<QWidget> m_host;
    Role m_role;
    bool m_focusList;
    Scheduler* m_scheduler;
    Handler m_handler;
    const QKeyEvent* m_keyEvent = nullptr;
    std::unique_ptr<Monitor> m_monitor;
};
