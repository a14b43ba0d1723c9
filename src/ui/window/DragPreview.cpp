/*
 * Paints drag images into transparent pixmaps sized in device pixels, while all drawing uses
 * logical coordinates. render puts the drive's icon in a padded square and lays the count over it
 * where badgeRect says; renderSectionName sizes its pixmap from the measured text instead.
 */
#include "ui/window/DragPreview.h"

#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace DragPreview {

namespace {

const QFont& badgeFont()
{
    static const QFont font = Theme::font(11, QFont::Bold);
    return font;
}

} // namespace

// The right edge is fixed at 8 + 48 + 6 = 62 and the top at 4, inside the 64 wide image, so a
// longer number grows to the left over the icon.
QRectF badgeRect(int count)
{
    if (count < 2)
        return {};
    const QFontMetricsF metrics(badgeFont());
    const QString text = QString::number(count);
    const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    // Over the icon's top trailing corner, moved 6 right and 4 up.
    const qreal right = padding + iconSize + 6;
    const qreal top = padding - 4;
    // Never narrower than high, so that a single narrow digit gets a circle rather than an upright
    // oval.
    return QRectF(QPointF(right - std::max(size.width(), size.height()), top),
                  QSizeF(std::max(size.width(), size.height()), size.height()));
}

QPixmap render(const Drive& drive, int count, bool online, qreal ratio, const QPalette& palette)
{
    const qreal side = iconSize + 2 * padding;
    // Rounded up so that a fractional ratio cuts nothing off: 64 at 1.5 gives 96 pixels, at 1.1 it
    // gives 71.
    const int pixels = int(std::ceil(side * ratio));
    QPixmap image(pixels, pixels);
    image.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const std::optional<QColor> tint =
        Palette::color(drive.color ? std::optional(QString::fromStdString(*drive.color)) : std::nullopt);
    DriveIcon::paint(painter, QRectF(padding, padding, iconSize, iconSize), drive.kind, drive.iconStyle, tint, online,
                     palette);
    // An empty rectangle means fewer than two drives, and the icon stays without a badge.
    if (const QRectF badge = badgeRect(count); !badge.isEmpty()) {
        QPainterPath capsule;
        // A radius of half the height makes the ends full semicircles.
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.fillPath(capsule, Theme::alertRed().resolve(palette));
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    }
    return image;
}

QPixmap renderSectionName(const QString& name, qreal ratio, const QPalette& palette)
{
    const QFont& font = Theme::titleFont();
    const QFontMetricsF metrics(font);
    // Whole logical sizes first, then whole device pixels below, so the frame never exceeds the
    // pixmap.
    const QSizeF size(std::ceil(metrics.horizontalAdvance(name) + 2 * namePadH),
                      std::ceil(metrics.height() + 2 * namePadV));
    QPixmap image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // Must be set before the painter is opened, which takes its scale from it.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ThemeColors& colors = ThemeColors::current();
    const QRectF frame(QPointF(0, 0), size);
    painter.fillPath(continuousRoundedRect(frame, 4), colors.panel.resolve(palette));
    painter.setFont(font);
    painter.setPen(colors.text.resolve(palette));
    // The same insets that were added to the measured size, which leaves the name its full
    // advance.
    painter.drawText(frame.adjusted(namePadH, namePadV, -namePadH, -namePadV),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    return image;
}

} // namespace DragPreview
