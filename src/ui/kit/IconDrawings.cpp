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
        // The antialiasing of a curve can leave a trace of coverage just past the geometry; the
        // frame is the drawing's promise to its host, so nothing lands outside it.
        painter.setClipRect(input.frame, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        drawing(painter, input);
        painter.restore();
    }
}
