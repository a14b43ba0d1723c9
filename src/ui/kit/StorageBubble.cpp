/*
 * Lays out and paints a swatch beside two lines of text, a title over a formatted size. The texts
 * are fixed at construction; one layout function measures them, and both the size hint and the
 * painting use its result, so the widget asks for exactly the room it draws in. Colours are
 * resolved at each paint, so a palette change needs only a repaint.
 */
#include "ui/kit/StorageBubble.h"

#include "catalog/SizeFormat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/StorageSwatch.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal bubblePadX = 11;
constexpr qreal bubblePadY = 8;
constexpr qreal swatchSize = 9;
constexpr qreal gapAfterSwatch = 7;
constexpr qreal lineGap = 1;
// The swatch reaches this far below the title's baseline.
constexpr qreal swatchBelowBaseline = 1;

QFont titleFont()
{
    return Theme::font(12, QFont::DemiBold);
}

QFont sizeFont()
{
    return Theme::font(11, QFont::Normal, Theme::Digits::equal);
}

} // namespace

// The byte count is formatted once here and not kept; measuring, painting and the accessible name
// all use the same string.
StorageBubble::StorageBubble(std::optional<ThemeColor> color, const QString& title, int64_t bytes, QWidget* parent)
        : QWidget(parent), m_color(std::move(color)), m_title(title), m_size(SizeFormat::short_(bytes, 2))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title + QStringLiteral(", ") + m_size);
}

StorageBubble::Layout StorageBubble::layout() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF size(sizeFont());
    // The row is aligned on the title's baseline; whichever of the swatch and the column reaches
    // higher sets the top.
    const qreal swatchAbove = swatchSize - swatchBelowBaseline;
    // The swatch rises 8 above the baseline. With a title ascent of 12 the baseline is at 8 + 12 =
    // 20 and the swatch spans 12 to 21; with an ascent below 8 the swatch would decide and the
    // baseline would be at 16.
    const qreal baseline = bubblePadY + std::max(title.ascent(), swatchAbove);
    // Both lines of text start here: 11 + 9 + 7 = 27.
    const qreal columnLeft = bubblePadX + swatchSize + gapAfterSwatch;
    Layout l;
    l.swatch = QRectF(bubblePadX, baseline + swatchBelowBaseline - swatchSize, swatchSize, swatchSize);
    l.titleBaseline = QPointF(columnLeft, baseline);
    const qreal sizeTop = baseline + title.descent() + lineGap;
    l.sizeBaseline = QPointF(columnLeft, sizeTop + size.ascent());
    // The lower of the size line and the swatch ends the content, before the bottom padding.
    const qreal bottom = std::max(sizeTop + size.height(), l.swatch.bottom());
    const qreal textWidth = std::max(title.horizontalAdvance(m_title), size.horizontalAdvance(m_size));
    l.size = QSizeF(columnLeft + textWidth + bubblePadX, bottom + bubblePadY);
    return l;
}

QSize StorageBubble::sizeHint() const
{
    const QSizeF size = layout().size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void StorageBubble::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

void StorageBubble::paintEvent(QPaintEvent*)
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const ThemeColors& colors = ThemeColors::current();
    const Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StorageSwatch::paint(painter, l.swatch, m_color, appearance);
    // drawText at a point draws the text as it is: plain, never rich text.
    painter.setFont(titleFont());
    painter.setPen(colors.text.resolve(appearance));
    painter.drawText(l.titleBaseline, m_title);
    painter.setFont(sizeFont());
    painter.setPen(colors.dim.resolve(appearance));
    painter.drawText(l.sizeBaseline, m_size);
}
