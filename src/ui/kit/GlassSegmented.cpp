#include "ui/kit/GlassSegmented.h"

GlassSegmented::GlassSegmented(const QList<Item>& items, QWidget* parent) : GlassSegmentRow(parent)
{
    setItems(items);
}

void GlassSegmented::setItems(const QList<Item>& items)
{
    m_items = items;
    QList<GlassSegment*> segments;
    for (const Item& item : items)
        segments.append(GlassSegment::symbolSegment(item.symbol, item.label));
    setSegments(segments);
    showSelection(indexOf(m_selection));
}

std::optional<int> GlassSegmented::indexOf(const QString& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return std::nullopt;
}

void GlassSegmented::setSelection(const QString& id)
{
    // The caller echoing a click back leaves the pill's move going.
    if (id == m_selection && selectedIndex() == indexOf(id))
        return;
    m_selection = id;
    showSelection(indexOf(id));
}

void GlassSegmented::segmentClicked(int index)
{
    m_selection = m_items[index].id;
    emit chosen(m_selection);
}
