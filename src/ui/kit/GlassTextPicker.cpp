/*
 * Builds one text segment per item, once at construction, with ids and segments in matching order
 * for setIdSegments.
 */
#include "ui/kit/GlassTextPicker.h"

GlassTextPicker::GlassTextPicker(const QList<Item>& items, QWidget* parent) : GlassIdSegments(parent), m_items(items)
{
    QStringList ids;
    QList<GlassSegment*> segments;
    for (const Item& item : items) {
        ids.append(item.id);
        segments.append(GlassSegment::textSegment(item.title));
    }
    setIdSegments(ids, segments);
}
