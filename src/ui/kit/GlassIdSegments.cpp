/*
 * Maps ids to segment positions, so the selection outlives a change of segments.
 */
#include "ui/kit/GlassIdSegments.h"

void GlassIdSegments::setIdSegments(const QStringList& ids, const QList<GlassSegment*>& segments)
{
    m_ids = ids;
    setSegments(segments);
    // An id missing from the new list stays stored, and shows again once a later list holds it.
    showSelection(indexOf(m_selection));
}

std::optional<int> GlassIdSegments::indexOf(const QString& id) const
{
    const qsizetype index = m_ids.indexOf(id);
    return index >= 0 ? std::optional<int>(int(index)) : std::nullopt;
}

void GlassIdSegments::setSelection(const QString& id)
{
    // The caller echoing a click back leaves the pill's move going.
    if (id == m_selection && selectedIndex() == indexOf(id))
        return;
    m_selection = id;
    showSelection(indexOf(id));
}

void GlassIdSegments::segmentClicked(int index)
{
    // Stored before the signal, so a slot that reads selection() gets the new id.
    m_selection = m_ids[index];
    emit chosen(m_selection);
}
