/*
 * Arranges the toolbar's controls in one row and shows those that the current content asks for.
 * Each control keeps a fixed position, and the two menus handed in from outside are held open by
 * hidden placeholders until they come. showItems compares the new set with the last one and
 * switches visibility; the sort menu alone fades, driven by m_sortPresence through sortMenuFaded.
 * The row itself paints the parts of the glass controls that reach beyond their widgets.
 */
#include "ui/window/ToolbarRow.h"

#include "ui/kit/ControlBackground.h"
#include "ui/kit/GlassSearchField.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/LayerOpacity.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// Positions in m_row, the flexible space included. They must follow the order in which the
// constructor adds the items, as replaceSlot inserts by them.
enum Slot { searchSlot, scopeSlot, spaceSlot, sortSlot, pickerSlot, sliderSlot, addSlot };

// A hidden widget takes no room in a box layout but still counts as an item, so the positions
// after it stay right.
QWidget* emptySlot()
{
    auto* slot = new QWidget;
    slot->hide();
    return slot;
}

} // namespace

ToolbarRow::ToolbarRow(Scheduler& scheduler, QWidget* parent)
        : WindowDragArea(parent), m_search(new GlassSearchField(scheduler)),
          m_scope(new GlassTextSegmented(tr("This Drive"), tr("All Drives"))), m_picker(new GlassSegmented),
          m_slider(new GlassSlider(0.6, 1.6)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("toolbarRow"));
    setFixedHeight(rowHeight);
    m_search->setObjectName(QStringLiteral("searchField"));
    // At its full width while there is room; where there is not (a narrow window with the sidebar
    // shown), the field gives up width before any control could overlap another.
    m_search->setMaximumWidth(searchWidth + 2 * int(GlassSearchField::ringRoom));
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scope->setObjectName(QStringLiteral("searchScope"));
    m_scope->setToolTip(tr("Search only the open drive or all drives"));
    m_picker->setObjectName(QStringLiteral("layoutPicker"));
    m_slider->setObjectName(QStringLiteral("sizeSlider"));

    // The controls were created without a parent; adding them to this widget's layout makes them
    // its children, which it deletes.
    m_row->setContentsMargins(padding, 0, padding, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_search, 0, Qt::AlignVCenter);
    m_row->addWidget(m_scope, 0, Qt::AlignVCenter);
    // Takes up the spare width, pushing what follows to the right edge.
    m_row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_sortMenu = emptySlot();
    m_row->addWidget(m_sortMenu, 0, Qt::AlignVCenter);
    m_row->addWidget(m_picker, 0, Qt::AlignVCenter);
    m_row->addWidget(m_slider, 0, Qt::AlignVCenter);
    m_addMenu = emptySlot();
    m_row->addWidget(m_addMenu, 0, Qt::AlignVCenter);

    // These wait for showItems to ask for them.
    m_scope->hide();
    m_picker->hide();
    m_slider->hide();
    connect(&m_sortPresence, &AnimatedReal::changed, this, &ToolbarRow::sortMenuFaded);
}

// Built at the first call and kept, so the titles stay in the language set at that time.
const QList<GlassSegmented::Item>& ToolbarRow::browserLayouts()
{
    static const QList<GlassSegmented::Item> items{
        {QStringLiteral("detail"), QStringLiteral("list.bullet"), tr("Details")},
        {QStringLiteral("columns"), QStringLiteral("rectangle.split.3x1"), tr("Columns")},
        {QStringLiteral("gallery"), QStringLiteral("square.grid.2x2"), tr("Gallery")},
    };
    return items;
}

const QList<GlassSegmented::Item>& ToolbarRow::overviewLayouts()
{
    static const QList<GlassSegmented::Item> items{
        {QStringLiteral("grid"), QStringLiteral("square.grid.2x2"), tr("Icons")},
        {QStringLiteral("list"), QStringLiteral("list.bullet"), tr("List")},
    };
    return items;
}

// The row owns what is in the slot: the previous menu is deleted here, so a caller must not use it
// afterwards. `slot` is the member itself and points to the new widget on return. Null puts a
// placeholder back.
void ToolbarRow::replaceSlot(QWidget*& slot, QWidget* menu, int index)
{
    m_row->removeWidget(slot);
    delete slot;
    slot = menu ? menu : emptySlot();
    m_row->insertWidget(index, slot, 0, Qt::AlignVCenter);
}

void ToolbarRow::setSortMenu(QWidget* menu)
{
    replaceSlot(m_sortMenu, menu, sortSlot);
    // Set before showSortMenu, which reads it. The new menu then takes the state last asked for,
    // without a fade.
    m_hasSortMenu = menu != nullptr;
    showSortMenu(m_items.sortMenu, false);
}

void ToolbarRow::showSortMenu(bool shown, bool fade)
{
    // Only a real sort menu shows; the empty slot stays out of the row.
    const bool show = shown && m_hasSortMenu;
    // A menu still fading out is not hidden, so it skips this and fades back in from where it is.
    if (show && m_sortMenu->isHidden()) {
        // In from nothing, taking its place in the row at once (the flexible space gives it).
        m_sortPresence.moveTo(0, std::nullopt);
        LayerOpacity::set(m_sortMenu, 0);
        m_sortMenu->show();
    }
    m_sortPresence.moveTo(show ? 1 : 0, fade ? std::optional<Animation>(Theme::ease()) : std::nullopt);
    // Called directly as well, so that opacity and hiding are right even if the value was already
    // at its target and did not change.
    sortMenuFaded();
}

void ToolbarRow::sortMenuFaded()
{
    const qreal opacity = m_sortPresence.value();
    LayerOpacity::set(m_sortMenu, opacity);
    // The glass's shadow and hairline lie on the row.
    update((QRectF(m_sortMenu->geometry()) + GlassBackground::outsideMargins()).toAlignedRect());
    // The target matters too: a menu about to fade in is also at 0, and hiding it there would undo
    // the show.
    if (opacity <= 0 && m_sortPresence.target() <= 0)
        m_sortMenu->hide();
}

void ToolbarRow::setAddMenu(QWidget* menu)
{
    replaceSlot(m_addMenu, menu, addSlot);
    // The add menu is always there.
    m_addMenu->setVisible(menu != nullptr);
}

void ToolbarRow::showItems(const ContentRules::ToolbarItems& items)
{
    using ContentRules::LayoutPicker;
    if (m_shown && items == m_items)
        return;
    // Worked out before m_items and m_shown are overwritten below. The first call counts as a
    // change of picker, and shows the sort menu without a fade.
    const bool pickerChanged = !m_shown || items.layoutPicker != m_items.layoutPicker;
    const bool fade = m_shown;
    m_items = items;
    m_shown = true;

    m_search->setVisible(items.searchField);
    m_scope->setVisible(items.scopeSwitch);
    showSortMenu(items.sortMenu, fade);
    // The segments are replaced only when the kind of picker changes; going from browser to none
    // and back sets them again.
    if (pickerChanged && items.layoutPicker != LayoutPicker::none)
        m_picker->setItems(items.layoutPicker == LayoutPicker::browser ? browserLayouts() : overviewLayouts());
    m_picker->setVisible(items.layoutPicker != LayoutPicker::none);
    // The range is in place before the slider shows.
    if (items.slider)
        m_slider->setRange(items.slider->minimum, items.slider->maximum);
    m_slider->setVisible(items.slider.has_value());
}

void ToolbarRow::paintEvent(QPaintEvent*)
{
    // The glass controls' shadows and hairlines reach beyond them, onto the row.
    QPainter painter(this);
    ControlBackground::paintOutsides(painter, this);
}
