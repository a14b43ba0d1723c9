#include "ui/kit/IconDrawings.h"

#include <QPainter>

#include <array>

namespace {

std::array<IconDrawing, IconStyle::rawTexts.size()>& table()
{
    static std::array<IconDrawing, IconStyle::rawTexts.size()> drawings{};
    return drawings;
}

size_t index(IconStyle style)
{
    return static_cast<size_t>(style.value());
}

} // namespace

IconDrawing IconDrawings::of(IconStyle style)
{
    return table()[index(style)];
}

void IconDrawings::set(IconStyle style, IconDrawing drawing)
{
    table()[index(style)] = drawing;
}

void IconDrawings::draw(QPainter& painter, IconStyle style, const IconDrawingInput& input)
{
    if (const IconDrawing drawing = of(style)) {
        painter.save();
        drawing(painter, input);
        painter.restore();
    }
}
