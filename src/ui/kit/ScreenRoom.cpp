/*
 * Works out where a window's client area may go so that it and its frame stay on the screen.
 * Callers take a frame from frameOf and an area from availableArea, then pass both to the
 * functions below, which are plain rectangle arithmetic and touch no window. roomFor, fitted and
 * placeWithin each shrink the area by the frame first, and centredOver ends in placeWithin.
 */
#include "ui/kit/ScreenRoom.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenRoom {

QMargins assumedFrame()
{
    return {4, 32, 4, 4};
}

QMargins frameOf(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Until the window manager has framed it, the two are one.
    if (frame.isNull() && !window.isVisible())
        return assumedFrame();
    return frame;
}

QRect availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize roomFor(const QMargins& frame, const QRect& available)
{
    // A frame larger than the area gives an empty rectangle; the invalid QSize returned then lets
    // fitted tell "no room" from a real size.
    const QRect room = available.marginsRemoved(frame);
    return room.isEmpty() ? QSize() : room.size();
}

QSize fitted(const QSize& wanted, const QMargins& frame, const QRect& available)
{
    const QSize room = roomFor(frame, available);
    return room.isValid() ? wanted.boundedTo(room) : wanted;
}

QRect placeWithin(const QRect& client, const QMargins& frame, const QRect& available)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return client;
    QRect placed(client.topLeft(), client.size().boundedTo(room.size()));
    // QRect::right() is left + width - 1, hence the + 1: with room from 4 to 1915 and a width of
    // 800, left may reach 1116, which puts the right edge at 1915. Shrinking first keeps the upper
    // bound from falling below the lower, as std::clamp requires.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    return placed;
}

QRect centredOver(const QSize& size, const QRect& over, const QMargins& frame, const QRect& available)
{
    QRect client(QPoint(), size);
    client.moveCenter(over.center());
    return placeWithin(client, frame, available);
}

} // namespace ScreenRoom
