#pragma once

#include "ui/kit/GlassSegmented.h"
#include "ui/kit/Motion.h"
#include "ui/kit/WindowDragArea.h"
#include "ui/window/ContentRules.h"

class GlassSearchField;
class GlassSlider;
class GlassTextSegmented;
class QHBoxLayout;
class Scheduler;

// The strip of controls above the detail view, 52 high: the search field, the search scope, a
// flexible space, the layout pickers of the detail view and the add menu, 8 apart, padded 24 at
// both ends. Its empty parts drag the window. It shows what it is told and reports nothing itself:
// the window connects the controls.
class ToolbarRow : public WindowDragArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    static constexpr int padding = 24;
    static constexpr int searchWidth = 240;

    ToolbarRow(Scheduler& scheduler, QWidget* parent = nullptr);

    GlassSearchField* searchField() const { return m_search; }
    GlassTextSegmented* scopeSwitch() const { return m_scope; }
    GlassSegmented* layoutPicker() const { return m_picker; }
    GlassSlider* slider() const { return m_slider; }

    // The slots later views fill; the row takes them over.
    void setSortMenu(QWidget* menu);
    QWidget* sortMenu() const { return m_sortMenu; }
    void setAddMenu(QWidget* menu);
    QWidget* addMenu() const { return m_addMenu; }

    // Shows these items, with the picker's items and the slider's range for them. The sort menu
    // fades in and out (after the first showing); the rest change at once.
    void showItems(const ContentRules::ToolbarItems& items);
    const ContentRules::ToolbarItems& items() const { return m_items; }

    static const QList<GlassSegmented::Item>& browserLayouts();
    static const QList<GlassSegmented::Item>& overviewLayouts();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void replaceSlot(QWidget*& slot, QWidget* menu, int index);
    void showSortMenu(bool shown, bool fade);
    void sortMenuFaded();

    GlassSearchField* m_search;
    GlassTextSegmented* m_scope;
    GlassSegmented* m_picker;
    GlassSlider* m_slider;
    QWidget* m_sortMenu = nullptr;
    bool m_hasSortMenu = false;
    // The sort menu's opacity; it leaves the row once faded out.
    AnimatedReal m_sortPresence{0};
    QWidget* m_addMenu = nullptr;
    QHBoxLayout* m_row;
    ContentRules::ToolbarItems m_items;
    bool m_shown = false;
};
