/*
 * Paints a drive's icon and offers it as a QIcon and as a widget. DriveIcon::paint lays the glow
 * down first, if the drive is online, then the drawing, which is normally copied from a pixmap in
 * QPixmapCache; on a miss paintDrawing renders it into an image. DriveIcon::image goes through the
 * same paint for its offline icons and keeps them in a hash for the life of the process.
 * DriveIconView holds one icon's values and hands them to paint.
 */
#include "ui/kit/DriveIcon.h"

#include "ui/kit/DriveIconGlow.h"
#include "ui/kit/IconDrawings.h"
#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace {

QRectF squareIn(const QRectF& frame)
{
    const qreal s = std::min(frame.width(), frame.height());
    return QRectF(frame.center() - QPointF(s, s) / 2, QSizeF(s, s));
}

int renderCount = 0;

// Vector drawing of a whole overview's icons costs too much per frame (gradients, clipped hatches,
// antialiased outlines at twice the points), so a drawing is rendered once per exact device size,
// position within a pixel, colours and style, and then copied one to one. Sizes change with zoom,
// which is why the platform's bounded pixmap cache holds them; nothing is ever scaled.
struct DeviceSpot {
    qreal scale; // device pixels per point
    QPoint pixel; // the device pixel holding the frame's top left corner
    QPointF phase; // where in that pixel the corner is, in quarters of a pixel
};

// Gives nothing for a rotated, sheared, mirrored or unevenly scaled painter, where a one to one
// copy would be wrong. Rounding to quarters limits the phases to 16 per size. A corner at device x
// = 10.3 gives pixel 10 and phase 0.25; at -0.3 floor gives pixel -1 and phase 0.75, so the phase
// is never negative.
std::optional<DeviceSpot> deviceSpot(const QPainter& painter, const QRectF& square)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || !qFuzzyCompare(toDevice.m11(), toDevice.m22()))
        return std::nullopt;
    const QPointF corner = toDevice.map(square.topLeft());
    const QPointF quarters(std::round(corner.x() * 4), std::round(corner.y() * 4));
    const QPoint pixel(int(std::floor(quarters.x() / 4)), int(std::floor(quarters.y() / 4)));
    return DeviceSpot{toDevice.m11(), pixel, quarters / 4 - QPointF(pixel)};
}

QString drawingKey(const DeviceSpot& spot, qreal s, DriveKind kind, IconStyle style, const std::optional<QColor>& tint,
                   const QColor& background)
{
    // The key must name whatever changes the rendered pixels, or one icon would be shown for
    // another. Seventeen digits tell any two different doubles apart, so sizes that are nearly
    // equal do not share a pixmap.
    return QStringLiteral("ck.driveicon|%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(int(style.value()))
        .arg(style.value() == IconStyle::auto_ ? int(kind.value()) : 0) // only the standard drawing differs by kind
        .arg(tint ? QString::number(tint->rgba(), 16) : QString())
        .arg(QString::number(background.rgba(), 16))
        .arg(s, 0, 'g', 17)
        .arg(spot.scale, 0, 'g', 17)
        .arg(spot.phase.x())
        .arg(spot.phase.y());
}

// Two pixels around the drawing for the outlines' outer halves and the antialiasing.
constexpr int drawingPad = 2;

QPixmap renderDrawing(const DeviceSpot& spot, qreal s, DriveKind kind, IconStyle style,
                      const std::optional<QColor>& tint, const QColor& background)
{
    // The extra pixel makes room for the phase, which is below 1. With s = 28 at scale 2 this is
    // 56 + 1 + 4 = 61.
    const int n = int(std::ceil(s * spot.scale + 1)) + 2 * drawingPad;
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the pixmap.
        QPainter p(&image);
        p.translate(QPointF(drawingPad, drawingPad) + spot.phase);
        p.scale(spot.scale, spot.scale);
        DriveIcon::paintDrawing(p, QRectF(0, 0, s, s), kind, style, tint, background);
    }
    return QPixmap::fromImage(std::move(image));
}

void paintCachedDrawing(QPainter& painter, const QRectF& square, DriveKind kind, IconStyle style,
                        const std::optional<QColor>& tint, const QColor& background)
{
    const std::optional<DeviceSpot> spot = deviceSpot(painter, square);
    // A style without an entry in the drawing table is painted directly, so no pixmap made before
    // its drawing was installed can linger in the cache.
    if (!spot || !IconDrawings::of(style)) {
        DriveIcon::paintDrawing(painter, square, kind, style, tint, background);
        return;
    }
    const qreal s = square.width();
    const QString key = drawingKey(*spot, s, kind, style, tint, background);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = renderDrawing(*spot, s, kind, style, tint, background);
        QPixmapCache::insert(key, pixmap);
    }
    painter.save();
    // One unit is one device pixel.
    const QTransform rest = painter.worldTransform().inverted() * painter.deviceTransform();
    // `rest` is what the painter applies after the world transform. With its inverse as the world
    // transform the two cancel out, and coordinates are device pixels.
    painter.setWorldTransform(rest.inverted());
    // The image starts `drawingPad` pixels before the frame's corner, so the pad is taken off here
    // again.
    painter.drawPixmap(spot->pixel - QPoint(drawingPad, drawingPad), pixmap);
    painter.restore();
}

QPixmap render(qreal ratio, DriveKind kind, IconStyle style, const std::optional<QColor>& tint, const QPalette& palette)
{
    const int pixels = qRound(DriveIcon::imageSize * ratio);
    QPixmap pixmap(pixels, pixels);
    // Set before the painter is opened, so that painting is in points: at ratio 2 the pixmap has
    // 60 × 60 pixels and the frame stays 30 × 30.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DriveIcon::paint(p, QRectF(0, 0, DriveIcon::imageSize, DriveIcon::imageSize), kind, style, tint, false, palette);
    return pixmap;
}

} // namespace

void DriveIcon::paintDrawing(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                             const std::optional<QColor>& tint, const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    IconDrawings::draw(painter, style, IconDrawingInput{squareIn(frame), tint, kind == DriveKind::hdd, background});
    painter.restore();
}

void DriveIcon::paint(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                      const std::optional<QColor>& tint, bool online, const QPalette& palette)
{
    const ThemeColors& colours = ThemeColors::current();
    const QRectF square = squareIn(frame);
    // Stops before a size of zero reaches the glow or the cache.
    if (square.isEmpty())
        return;
    if (online)
        DriveIconGlow::paint(painter, square, kind, style, colours.online.resolve(palette));
    paintCachedDrawing(painter, square, kind, style, tint, colours.bg.resolve(palette));
}

QString DriveIcon::accessibleName(DriveKind kind, IconStyle style, bool online)
{
    // The kind is named just for the standard style; a branded style goes by its own name.
    QString name = style.value() != IconStyle::auto_ ? style.displayName()
        : kind == DriveKind::ssd                     ? QStringLiteral("SSD")
                                                     : QStringLiteral("HDD");
    if (!online)
        return name;
    // The phrase is translated whole, with a placeholder, so that a language can put the name
    // where it needs it.
    return QCoreApplication::translate("DriveIcon", "%1, connected").arg(name);
}

qreal DriveIcon::glowReach(qreal s)
{
    return DriveIconGlow::reach(s);
}

QString DriveIcon::imageKey(DriveKind kind, IconStyle style, const std::optional<QString>& colourId)
{
    // The three values are filled in by one call, so a percent sign in a colour id is not taken
    // for a placeholder.
    return QStringLiteral("%1|%2|%3")
        .arg(kind == DriveKind::ssd ? QStringLiteral("ssd") : QStringLiteral("hdd"),
             QString::fromLatin1(style.rawValue().data(), qsizetype(style.rawValue().size())),
             colourId.value_or(QString()));
}

QIcon DriveIcon::image(DriveKind kind, IconStyle style, const std::optional<QString>& colourId,
                       const std::optional<QColor>& tint, Appearance appearance)
{
    // Kept per appearance too: an image made in one would show its window colour through the
    // cut-outs in the other.
    static QHash<QString, QIcon> cache;
    // The key holds the colour's id, not the tint itself: the first tint passed for an id stays in
    // the cached icon, so an id has to stand for one tint.
    const QString key = imageKey(kind, style, colourId) +
        (appearance == Appearance::dark ? QStringLiteral("|dark") : QStringLiteral("|light"));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Counted once per icon, though two pixmaps are rendered for it.
    ++renderCount;
    const QPalette palette = appearancePalette(appearance);
    QIcon icon;
    icon.addPixmap(render(1, kind, style, tint, palette));
    icon.addPixmap(render(2, kind, style, tint, palette));
    cache.insert(key, icon);
    return icon;
}

int DriveIcon::imageRenders()
{
    return renderCount;
}

DriveIconView::DriveIconView(QWidget* parent) : QWidget(parent)
{
    // With a fixed policy the layout gives the widget exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateLabel();
}

void DriveIconView::setIcon(DriveKind kind, IconStyle style, const std::optional<QColor>& tint, bool online)
{
    m_kind = kind;
    m_style = style;
    m_tint = tint;
    m_online = online;
    updateLabel();
    // A repaint is enough, because the size hint does not depend on these values.
    update();
}

void DriveIconView::setIconSize(qreal s)
{
    if (s == m_size)
        return;
    m_size = s;
    // The hint follows the size, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize DriveIconView::sizeHint() const
{
    // The reach counts on both sides, and rounding up keeps a fractional edge from being cut.
    const int edge = int(std::ceil(m_size + 2 * DriveIcon::glowReach(m_size)));
    return QSize(edge, edge);
}

void DriveIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame(QRectF(rect()).center() - QPointF(m_size, m_size) / 2, QSizeF(m_size, m_size));
    DriveIcon::paint(painter, frame, m_kind, m_style, m_tint, m_online, palette());
}

void DriveIconView::updateLabel()
{
    setAccessibleName(DriveIcon::accessibleName(m_kind, m_style, m_online));
}
