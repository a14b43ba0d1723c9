#pragma once

#include "catalog/Drive.h"
#include "ui/window/OverviewParts.h"
#include "ui/window/SectionDropDelegate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class CollapsedHint;
class EmptySectionHint;
class QAbstractButton;
class QAction;
class QDrag;
class QLabel;
class QLineEdit;
class QMenu;

// One section of the overview while drive groups exist: a header (the collapse chevron, the name,
// renamed in place, and the section menu), then the section's cards or rows, which the overview
// places below the header, or what stands for them: the hint of an empty section, or the one line
// of a collapsed one.
//
// The name is where the section is dragged from, to reorder the sections; the whole section is a
// drop target for sections, for the overview's drives and for drive ids dropped as text. The block
// keeps room around the section for shadows (TileBlock::reach): a drag there is between sections,
// not on this one.
class GroupSection : public TileBlock {
    Q_OBJECT
public:
    using SectionId = std::optional<int64_t>;

    GroupSection(AppState& state, SectionId section, QWidget* parent = nullptr);

    SectionId section() const { return m_section; }
    void setTitle(const QString& title);
    QString title() const;
    void setCollapsed(bool collapsed);
    bool collapsed() const { return m_collapsed; }
    // The section's drives, in the order shown.
    void setDrives(std::vector<Drive> drives);
    // Asked to collapse (true) or expand (false); the overview keeps the state.
    void setOnCollapse(std::function<void(bool)> onCollapse) { m_onCollapse = std::move(onCollapse); }

    // --- renaming ---
    // Puts the stored name into the field, which takes the focus on the next turn of the loop.
    void beginRename();
    // Stores the field's text (the coordinator ignores blank and unchanged names) and ends editing.
    void commitRename();
    // Ends editing, storing nothing.
    void cancelRename();
    bool editing() const { return m_editing; }

    // --- parts ---
    QLabel* header() const { return m_header; }
    QAbstractButton* chevron() const { return m_chevron; }
    QAbstractButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QLineEdit* nameField() const { return m_field; }
    CollapsedHint* collapsedHint() const { return m_collapsedHint; }
    EmptySectionHint* emptyHint() const { return m_emptyHint; }

    // Where the drives begin below the header.
    int contentTop() const;
    // The section's height with `contentHeight` of drives below its header (none while collapsed).
    int heightFor(int contentHeight) const;

    static constexpr int spacing = 10;

    // --- dragging ---
    // The section's own rectangle in its coordinates, without the room kept for shadows.
    QRect sectionRect() const;
    // Starts the section's drag, the pointer at `grabbed` in the name. Returns once the drag has
    // ended, after the coordinator was told of the release.
    void beginDrag(QPoint grabbed = {});
    // Runs the platform's drag; tests stand in for it (a real drag session needs a pointer).
    using DragRunner = std::function<void(QDrag&)>;
    void setDragRunner(DragRunner runner) { m_runner = std::move(runner); }
    // The section's drag is under way (its source is on the stack).
    bool dragRunning() const { return m_dragRunning; }
    // The overview has let go of the section during its own drag: it goes once the drag has ended.
    void releaseAfterDrag() { m_releaseAfterDrag = true; }
    // This section is the one being dragged.
    bool isDragged() const;
    // A drag of drives or a drive text is held over the section.
    bool targeted() const { return m_targeted; }
    // Told where the pointer of the overview's drive drag is while it is over the section, and
    // none when it leaves: the overview scrolls along near its edges.
    void setOnDriveDragOver(std::function<void(std::optional<QPoint>)> onOver)
    {
        m_onDriveDragOver = std::move(onOver);
    }

    static constexpr qreal draggedOpacity = 0.45;
    // The targeted background reaches this far past the section.
    static constexpr int targetReach = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int headerHeight() const;
    void placeParts();
    void showParts();
    void requestDelete();
    void dragStateChanged();
    void setTargeted(bool targeted);
    // Answers a drag held at the event's position; `entering` keeps it even between sections, so
    // that its moves keep coming here.
    void answerDrag(QDragMoveEvent* event, bool entering);
    void leaveDrag();

    AppState& m_state;
    SectionId m_section;
    QAbstractButton* m_chevron;
    QLabel* m_header;
    QLineEdit* m_field;
    QAbstractButton* m_menuButton;
    QMenu* m_menu;
    QAction* m_deleteAction;
    EmptySectionHint* m_emptyHint;
    CollapsedHint* m_collapsedHint;
    std::vector<Drive> m_drives;
    bool m_collapsed = false;
    bool m_editing = false;
    std::function<void(bool)> m_onCollapse;

    SectionDropDelegate m_drop;
    bool m_targeted = false;
    // Where the left button went down on the name, while a drag may still start from there.
    std::optional<QPoint> m_press;
    bool m_dragRunning = false;
    bool m_releaseAfterDrag = false;
    DragRunner m_runner;
    std::function<void(std::optional<QPoint>)> m_onDriveDragOver;
};
