#pragma once

class QAbstractScrollArea;
class QWidget;

// The main window shows no scroll bars: its views scroll by wheel, trackpad and keys. A view
// whose design asks for scroll indicators marks its scroll area before it is first shown.
namespace ScrollIndicators {

// The scroll area keeps its scroll bars inside a window that hides them.
void keep(QAbstractScrollArea* area);
bool kept(const QAbstractScrollArea* area);

// From now on every scroll area that comes to lie inside `root` (in its window) and is not kept
// shows no scroll bars, from its first showing on. Lasts as long as `root`.
void hideWithin(QWidget* root);

} // namespace ScrollIndicators
