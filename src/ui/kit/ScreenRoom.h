#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a top-level window stands on its screen: inside the screen's available area (the screen
// less the desktop's panels), frame included. The window manager's frame is known only once a
// window is on screen; before that, another window's frame or an assumed one stands in.
namespace ScreenRoom {

// A title bar and thin borders, as common window managers draw them.
QMargins assumedFrame();
// The frame around `window` as it stands, or the assumed frame while it has none yet.
QMargins frameOf(const QWidget& window);
// The available area of the screen `window` is on; empty without a screen.
QRect availableArea(const QWidget& window);
// The largest client area that fits inside `available` with `frame` around it.
QSize roomFor(const QMargins& frame, const QRect& available);
// `wanted`, made smaller where `available` has less room for it.
QSize fitted(const QSize& wanted, const QMargins& frame, const QRect& available);
// `client` moved, and if need be shrunk, so that it and its frame lie inside `available`. An
// area with no room leaves it as it is.
QRect placeWithin(const QRect& client, const QMargins& frame, const QRect& available);
// A client area of `size` centred over `over` (another window's client area), then placed within
// `available`.
QRect centredOver(const QSize& size, const QRect& over, const QMargins& frame, const QRect& available);

} // namespace ScreenRoom
