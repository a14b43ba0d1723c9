#pragma once

#include "catalog/Drive.h"
#include "ui/window/OverviewParts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class CollapsedHint;
class EmptySectionHint;
class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;

// One section of the overview while drive groups exist: a header (the collapse chevron, the name,
// renamed in place, and the section menu), then the section's cards or rows, which the overview
// places below the header, or what stands for them: the hint of an empty section, or the one line
// of a collapsed one.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int headerHeight() const;
    void placeParts();
    void showParts();
    void requestDelete();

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
};
