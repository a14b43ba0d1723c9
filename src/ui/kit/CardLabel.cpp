#include "ui/kit/CardLabel.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// The name is laid out at this size and scaled to the size it is drawn at.
constexpr qreal referencePixels = 100;
constexpr qreal smallestScale = 0.4;

QFont referenceFont()
{
    return Theme::font(referencePixels, QFont::Black);
}

// The outline of `text` with its baseline at y = 0, at the reference size.
QPainterPath outlineOf(const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, referenceFont(), text);
    return path;
}

// Where the name's line stands: its centre above the label's centre.
QPointF lineCentre(const CardLabel& label)
{
    return label.rect.center() - QPointF(0, (label.spacing + label.spacerHeight) / 2);
}

// The middle of the line box, from the baseline (negative: above it).
qreal lineMiddle(const QFontMetricsF& metrics)
{
    return (metrics.descent() - metrics.ascent()) / 2;
}

} // namespace

CardLabel::Fit CardLabel::fit() const
{
    if (name.isEmpty() || rect.isEmpty())
        return {};
    const QFontMetricsF metrics(referenceFont());
    const qreal wanted = std::max(textSize, qreal(5)) / referencePixels;
    const QPointF centre = lineCentre(*this);
    const qreal middle = lineMiddle(metrics);
    const QRectF ink = outlineOf(name).boundingRect();

    // Shrink until the line's advance fits the label's width and its ink stays inside the
    // label's height, measured from where the line's centre stands.
    qreal scale = 1;
    const qreal advance = metrics.horizontalAdvance(name);
    if (advance * wanted > rect.width())
        scale = std::min(scale, rect.width() / (advance * wanted));
    const qreal above = middle - ink.top();
    if (above > 0 && above * wanted > centre.y() - rect.top())
        scale = std::min(scale, (centre.y() - rect.top()) / (above * wanted));
    const qreal below = ink.bottom() - middle;
    if (below > 0 && below * wanted > rect.bottom() - centre.y())
        scale = std::min(scale, (rect.bottom() - centre.y()) / (below * wanted));
    scale = std::max(scale, smallestScale);

    const qreal size = wanted * scale * referencePixels;
    const qreal factor = size / referencePixels;
    if (advance * factor <= rect.width())
        return {name, size};
    return {metrics.elidedText(name, Qt::ElideRight, rect.width() / factor), size};
}

QPainterPath CardLabel::namePath() const
{
    const Fit shown = fit();
    if (shown.text.isEmpty())
        return {};
    const QFontMetricsF metrics(referenceFont());
    const qreal factor = shown.size / referencePixels;
    const QPointF centre = lineCentre(*this);
    QTransform place;
    place.translate(centre.x() - metrics.horizontalAdvance(shown.text) * factor / 2,
                    centre.y() - lineMiddle(metrics) * factor);
    place.scale(factor, factor);
    return place.map(outlineOf(shown.text));
}

void CardLabel::paint(QPainter& painter, const QColor& colour) const
{
    painter.fillPath(continuousRoundedRect(rect, radius), shadedFill(colour, 0.1, rect));
    painter.fillPath(namePath(), white(textOpacity));
}
