#include "ui/kit/GlassTextPicker.h"

GlassTextPicker::GlassTextPicker(const QList<Item>& items, QWidget* parent) : GlassSegmentRow(parent), m_items(items)
{
    QList<GlassSegment*> segments;
    for (const Item& item : items)
        segments.append(GlassSegment::textSegment(item.title));
    setSegments(segments);
    showSelection(std::nullopt);
}

std::optional<int> GlassTextPicker::indexOf(const QString& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return std::nullopt;
}

void GlassTextPicker::setSelection(const QString& id)
{
    // The caller echoing a click back leaves the pill's move going.
    if (id == m_selection && selectedIndex() == indexOf(id))
        return;
    m_selection = id;
    showSelection(indexOf(id));
}

void GlassTextPicker::segmentClicked(int index)
{
    m_selection = m_items[index].id;
    emit chosen(m_selection);
}
