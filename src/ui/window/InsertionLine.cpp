/*
 * Draws the marker for a drop position and fades it through one animated opacity. Each change sets
 * the layer opacity and hides the widget at 0, so it stays visible until a fade-out has finished.
 */
#include "ui/window/InsertionLine.h"

#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

InsertionLine::InsertionLine(QWidget* parent) : QWidget(parent), m_opacity(0)
{
    setObjectName(QStringLiteral("insertionLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    LayerOpacity::set(this, 0);
    hide();
    connect(&m_opacity, &AnimatedReal::changed, this, [this] {
        LayerOpacity::set(this, m_opacity.value());
        setVisible(m_opacity.value() > 0);
    });
}

QRect InsertionLine::placeFor(int left, int width, int y)
{
    // A frame from 20, 300 wide, at y 100 gives x 16, y 96, width 308 and height 8.
    return {left - reach, y - ring / 2, width + 2 * reach, ring};
}

void InsertionLine::setShown(bool shown, const std::optional<Animation>& animation)
{
    // Sections added since the last showing would otherwise lie above the line.
    if (shown)
        raise();
    m_opacity.moveTo(shown ? 1 : 0, animation);
}

void InsertionLine::paintEvent(QPaintEvent*)
{
    const QColor accent = ThemeColors::current().accent.resolve(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    const qreal middle = height() / 2.0;
    // The stroke lies inside the ring's 8 × 8 frame.
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1, middle - ring / 2.0 + 1, ring - 2, ring - 2));
    painter.fillRect(QRectF(ring, middle - bar / 2.0, std::max(width() - ring, 0), bar), accent);
}
