/*
 * Gives a TechButton an empty text and paints a glyph as its label instead, in the area and colour
 * handed to paintLabel.
 */
#include "ui/kit/GlyphButton.h"

#include "ui/kit/Glyphs.h"
#include "ui/kit/PixelSquare.h"

#include <cmath>

namespace {

constexpr qreal glyphPadX = 10;
constexpr qreal glyphPadY = 4;

} // namespace

GlyphButton::GlyphButton(const QString& glyph, const QString& help, qreal frameWidth, QWidget* parent)
        : TechButton(QString(), false, parent), m_glyph(glyph), m_frameWidth(frameWidth)
{
    setHelp(help);
}

void GlyphButton::setGlyph(const QString& glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void GlyphButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void GlyphButton::setFrameWidth(qreal width)
{
    if (width == m_frameWidth)
        return;
    // The width only enters sizeHint, so the layout must be told; a new glyph leaves the size
    // alone and needs just a repaint.
    m_frameWidth = width;
    updateGeometry();
    update();
}

QSize GlyphButton::sizeHint() const
{
    // A frame 12.5 wide gives 32.5, rounded up to 33; the height is 13 + 8 = 21.
    return QSize(int(std::ceil(m_frameWidth + 2 * glyphPadX)), int(std::ceil(frameHeight + 2 * glyphPadY)));
}

void GlyphButton::paintLabel(QPainter& painter, const QRectF& area, const QColor& colour)
{
    Glyphs::paint(painter, pixelSquare(area.center(), glyphSize, devicePixelRatioF()), m_glyph, colour,
                  QFont::DemiBold);
}
