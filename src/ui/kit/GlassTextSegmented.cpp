#include "ui/kit/GlassTextSegmented.h"

GlassTextSegmented::GlassTextSegmented(const QString& off, const QString& on, QWidget* parent) : GlassSegmentRow(parent)
{
    setSegments({GlassSegment::textSegment(off), GlassSegment::textSegment(on)});
    showSelection(0);
}

void GlassTextSegmented::setSelection(bool on)
{
    // The caller echoing a click back leaves the pill's move going.
    if (on == m_selection)
        return;
    m_selection = on;
    showSelection(on ? 1 : 0);
}

void GlassTextSegmented::segmentClicked(int index)
{
    m_selection = index == 1;
    emit chosen(m_selection);
}
