/*
 * Fits a text to a width by shrinking its font first and eliding only what still does not fit. fit
 * estimates a scale from the measured width, has scaled build the font, and measures again.
 */
#include "ui/kit/ShrunkText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

qreal dotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

namespace ShrunkText {

QFont scaled(const QFont& font, qreal scale)
{
    // pixelSize() is -1 for a font set in points, so those are converted. The result is set in
    // points because pixel sizes are whole numbers: 13 pixels at scale 0.5 and 96 dpi become 4.875
    // points.
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dotsPerInch() / 72.0;
    QFont out = font;
    out.setPointSizeF(std::max(pixels * scale, 1.0) * 72.0 / dotsPerInch());
    return out;
}

Fit fit(const QString& text, const QFont& font, qreal width, qreal smallest, Qt::TextElideMode mode)
{
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || text.isEmpty())
        return {font, text, 1};
    width = std::max(width, 0.0);
    smallest = std::clamp(smallest, 0.0, 1.0);
    // Glyphs do not shrink quite in proportion to their size (hinting): measured again until the
    // text fits, or the least size is reached.
    qreal scale = std::max(smallest, width / advance);
    QFont shrunk = scaled(font, scale);
    for (int tries = 0; tries < 8 && scale > smallest; ++tries) {
        const qreal now = QFontMetricsF(shrunk).horizontalAdvance(text);
        if (now <= width)
            return {shrunk, text, scale};
        // Each try shrinks by at least 2 percent unless the least size stops it: for a width of
        // 100 and a text of 101, 0.8 becomes 0.784, not 0.792.
        scale = std::max(smallest, scale * std::min(width / now, 0.98));
        shrunk = scaled(font, scale);
    }
    const QFontMetricsF metrics(shrunk);
    // The font made by the last try has not been measured yet, so it is checked before the text is
    // cut.
    if (metrics.horizontalAdvance(text) <= width)
        return {shrunk, text, scale};
    return {shrunk, metrics.elidedText(text, mode, width), scale};
}

} // namespace ShrunkText
