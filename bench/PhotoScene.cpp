/*
 * Paints a synthetic landscape: two gradients fill the background, then ellipses go over it, their
 * colours, centres and radii drawn from one seeded generator.
 */
#include "PhotoScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

QImage photoScene(QSize size, int shapes, quint32 seed)
{
    const int w = size.width();
    const int h = size.height();
    const int horizon = h * 3 / 5;
    // The pixels start uninitialised; the sky and ground fills meet at the horizon and together
    // cover them all.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(60, 110, 190));
    sky.setColorAt(1, QColor(205, 220, 235));
    p.fillRect(0, 0, w, horizon, sky);
    QLinearGradient ground(0, horizon, 0, h);
    ground.setColorAt(0, QColor(95, 125, 60));
    ground.setColorAt(1, QColor(35, 55, 25));
    p.fillRect(0, horizon, w, h - horizon, ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRandomGenerator random(seed);
    // Centres may lie above the horizon: a height of 800 gives 300 here against 480.
    const int top = h * 3 / 8;
    for (int i = 0; i < shapes; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), 40 + random.bounded(180), 40 + random.bounded(200)));
        // The last two arguments are radii: a width of 3000 gives 10 to 259 across, 10 to 185
        // down.
        p.drawEllipse(QPointF(random.bounded(w), top + random.bounded(h - top)), w / 300 + random.bounded(w / 12),
                      w / 300 + random.bounded(w / 17));
    }
    return image;
}
