/*
 * Turns each item into a glyph segment and passes ids and segments to setIdSegments in the same
 * order, so equal positions belong together.
 */
#include "ui/kit/GlassSegmented.h"

GlassSegmented::GlassSegmented(const QList<Item>& items, QWidget* parent) : GlassIdSegments(parent)
{
    setItems(items);
}

void GlassSegmented::setItems(const QList<Item>& items)
{
    m_items = items;
    QStringList ids;
    QList<GlassSegment*> segments;
    for (const Item& item : items) {
        ids.append(item.id);
        segments.append(GlassSegment::symbolSegment(item.symbol, item.label));
    }
    setIdSegments(ids, segments);
}
