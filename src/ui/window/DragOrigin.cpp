/*
 * Recognises the program's own drags by Qt's source object or by a property that mark sets on the
 * mime data.
 */
#include "ui/window/DragOrigin.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

constexpr const char* markProperty = "ck_programDrag";

} // namespace

namespace DragOrigin {

void mark(QMimeData& data)
{
    data.setProperty(markProperty, true);
}

bool fromProgram(const QDropEvent& event)
{
    if (event.source())
        return true;
    const QMimeData* data = event.mimeData();
    // An unmarked object returns an invalid QVariant, which reads as false.
    return data && data->property(markProperty).toBool();
}

} // namespace DragOrigin
