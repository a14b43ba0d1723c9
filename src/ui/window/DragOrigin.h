#pragma once

class QDropEvent;
class QMimeData;

// Where a drag comes from. A drop from another program must never be answered with Move: that
// program would delete what was dragged. Qt names the source of a drag started in this process;
// the data of the program's own drags also carry a mark, a property of the data object that no
// other process can set, so that a drag run by a stand-in for the platform counts as ours too.
namespace DragOrigin {

// Marks the data of a drag this program starts.
void mark(QMimeData& data);
// Whether the event's drag was started by this program.
bool fromProgram(const QDropEvent& event);

} // namespace DragOrigin
