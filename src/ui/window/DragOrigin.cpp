#include "ui/window/DragOrigin.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

constexpr const char* property = "ck_programDrag";

} // namespace

namespace DragOrigin {

void mark(QMimeData& data)
{
    data.setProperty(property, true);
}

bool fromProgram(const QDropEvent& event)
{
    if (event.source())
        return true;
    const QMimeData* data = event.mimeData();
    return data && data->property(property).toBool();
}

} // namespace DragOrigin
