#include "ui/kit/IconDrawings.h"

#include "ui/kit/CardDrawings.h"
#include "ui/kit/DriveDrawings.h"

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

// The drawings defined in other files of the kit go in on the table's first use: a static library
// leaves out objects that nothing refers to, so they could not register themselves. Their own
// set() calls come back through here and pass straight on.
void installDrawings()
{
    thread_local bool installing = false;
    if (installing)
        return;
    installing = true;
    [[maybe_unused]] static const bool installed = (installDriveDrawings(), CardDrawings::install(), true);
    installing = false;
}

} // namespace

IconDrawing IconDrawings::of(IconStyle style)
{
    installDrawings();
    return table()[index(style)];
}

void IconDrawings::set(IconStyle style, IconDrawing drawing)
{
    installDrawings();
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
