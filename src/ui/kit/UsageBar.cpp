/*
 * Turns used, other and capacity figures into segment widths and draws them inside a capsule. The
 * geometry starts in widths(); hatchFrame() builds on it and gives both paint() and the bubble
 * their rectangle, so the bubble belongs to the area that is drawn hatched. The static painters
 * need no widget, which itself only holds the values, the height and the bubble.
 */
#include "ui/kit/UsageBar.h"

#include "catalog/Saturating.h"

#include "ui/kit/Hatch.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StorageBubble.h"
#include "ui/kit/ThemeColors.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

UsageBar::Widths UsageBar::widths(const Values& values, qreal w, qreal h)
{
    // No capacity, or none known (negative, or at the bound where a sum stopped), or no known
    // space in use: nothing to fill, as the texts beside the bar read unknown.
    if (values.capacity < 1 || !Saturating::isFigure(values.capacity) || !Saturating::isFigure(values.used))
        return {};
    const double capacity = double(values.capacity);
    const double u = double(values.used) / capacity;
    // Added as doubles, since two large 64-bit figures could overflow as integers.
    const double t = (double(values.used) + double(values.other)) / capacity;
    // With w = 200, h = 8 and capacity 100, used 1 comes to 2 and is raised to 8, while used 50
    // gives 100.
    Widths out;
    if (u <= 0)
        out.used = 0;
    else if (u < 1)
        out.used = std::max(qreal(u * w), h);
    else
        out.used = std::max(w, h);
    // Both shares stop at 1: used 70 and other 50 of 100 leave 0.3 of the width, not 0.5.
    out.blocked = std::max(qreal(w * (std::min(t, 1.0) - std::min(u, 1.0))), qreal(0));
    return out;
}

QRectF UsageBar::hatchFrame(const Values& values, const QRectF& bar)
{
    const qreal h = bar.height();
    const Widths w = widths(values, bar.width(), h);
    if (w.blocked <= 0)
        return {};
    const qreal left = std::max(w.used - h / 2, qreal(0));
    const qreal width = w.blocked + (w.used > 0 ? h / 2 : 0);
    // A used part raised to h shifts the hatch right, so its end can pass the bar's; the
    // intersection cuts it there.
    return QRectF(bar.left() + left, bar.top(), width, h).intersected(bar);
}

void UsageBar::paint(QPainter& painter, const QRectF& bar, const Values& values, Appearance appearance)
{
    if (bar.isEmpty())
        return;
    const ThemeColors& colors = ThemeColors::current();
    const Widths w = widths(values, bar.width(), bar.height());
    const QPainterPath whole = capsule(bar);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(whole, Qt::IntersectClip);
    painter.fillPath(whole, colors.track.resolve(appearance));
    if (w.blocked > 0) {
        QColor hatch = colors.dim.resolve(appearance);
        // Scales the theme colour's own alpha, so a translucent one stays proportionally fainter.
        hatch.setAlphaF(hatch.alphaF() * 0.75f);
        paintHatch(painter, hatchFrame(values, bar), Stripes{3, true}, hatch);
    }
    // Painted after the hatch, so that the rounded end covers the h / 2 by which the hatch reaches
    // under it.
    if (w.used > 0) {
        const QRectF used(bar.left(), bar.top(), w.used, bar.height());
        const QPainterPath part = capsule(used);
        painter.fillPath(part, colors.usageOK.resolve(appearance));
        QLinearGradient sheen(used.topLeft(), used.bottomLeft());
        sheen.setColorAt(0, white(0.35));
        sheen.setColorAt(1, white(0));
        painter.fillPath(part, sheen);
    }
    painter.restore();
}

UsageBar::UsageBar(qreal height, QWidget* parent, Scheduler* scheduler) : QWidget(parent), m_height(height)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    // Both callbacks read m_values when they run, so setValues() has nothing to pass on to the
    // bubble.
    m_bubble = new HoverBubble(
        this, bubbleDelay, [this] { return hatchFrame(m_values, barRect()); },
        [this] { return new StorageBubble(std::nullopt, tr("Blocked space"), m_values.other); }, scheduler);
}

void UsageBar::setValues(const Values& values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

QRectF UsageBar::barRect() const
{
    return QRectF(0, 0, width(), m_height);
}

QSize UsageBar::sizeHint() const
{
    return {150, int(std::ceil(m_height))};
}

QSize UsageBar::minimumSizeHint() const
{
    return {int(std::ceil(m_height)), int(std::ceil(m_height))};
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, barRect(), m_values, bestAppearance(palette()).value_or(Appearance::light));
}
