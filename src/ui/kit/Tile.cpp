#include "ui/kit/Tile.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

struct ShadowLook {
    qreal opacity;
    qreal radius;
    qreal y;
};

constexpr ShadowLook restLight{0.035, 3, 1};
constexpr ShadowLook restDark{0.12, 3, 1};
constexpr ShadowLook hoverLight{0.2, 16, 6};
constexpr ShadowLook hoverDark{0.38, 14, 5};

QColor over(const QColor& below, const QColor& above)
{
    // Source over an opaque colour.
    const qreal a = above.alphaF();
    return QColor::fromRgbF(above.redF() * a + below.redF() * (1 - a), above.greenF() * a + below.greenF() * (1 - a),
                            above.blueF() * a + below.blueF() * (1 - a), 1);
}

} // namespace

QColor primaryColour(Appearance appearance)
{
    return ThemeColors::current().text.resolve(appearance);
}

namespace Tile {

QColor fillColour(const Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    QColor fill = ThemeColors::current().panel.resolve(look.appearance);
    QColor primary = primaryColour(look.appearance);
    primary.setAlphaF(float((dark ? 0.1 : 0.06) * look.selected));
    fill = over(fill, primary);
    // The hover fills lie over the selection, as the layers stack.
    fill = over(fill, dark ? white(0.045 * look.hover) : black(0.015 * look.hover));
    return QColor(fill.rgb());
}

namespace {

// The side of the square at each corner that holds its curve (and the 1 pt lines inside it).
qreal cornerBox(qreal radius)
{
    return std::ceil(continuousCornerExtent * radius + 1);
}

// Tiles large enough for their corners to stand apart are drawn from cached corner pieces and
// straight runs; smaller ones are drawn whole.
bool drawnInPieces(const QRectF& rect, qreal radius, const QPainter& painter)
{
    const qreal box = cornerBox(radius);
    // The pieces are pixels: only where the painter scales by no more than the device's ratio.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    return radius > 0 && rect.width() >= 2 * box && rect.height() >= 2 * box &&
        toDevice.type() <= QTransform::TxScale && qFuzzyCompare(toDevice.m11(), ratio) &&
        qFuzzyCompare(toDevice.m22(), ratio);
}

QPainterPath lineInside(const QRectF& rect, qreal radius)
{
    return continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0));
}

QColor highlightTop(Appearance appearance)
{
    return white(appearance == Appearance::dark ? 0.16 : 0.9);
}

QLinearGradient highlightGradient(const QRectF& rect, Appearance appearance)
{
    QLinearGradient gradient(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    gradient.setColorAt(0, highlightTop(appearance));
    gradient.setColorAt(1, white(0));
    return gradient;
}

struct CornerKey {
    qreal radius;
    qreal ratio;
    QRgb colour; // the border's colour, or the highlight's top colour
    int height; // device pixels, for the highlight (its gradient runs over half the height)
    bool operator==(const CornerKey&) const = default;
};

size_t qHash(const CornerKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.radius, k.ratio, k.colour, k.height);
}

// The top-left corner square of the 1 pt line inside a tile, stroked with `pen` as the whole
// line would be; the other corners are its mirror images.
QImage lineCorner(qreal radius, qreal ratio, qreal height, const QPen& pen)
{
    const qreal box = cornerBox(radius);
    QImage image(QSize(int(std::ceil(box * ratio)), int(std::ceil(box * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.drawPath(lineInside(QRectF(0, 0, 4 * box, height), radius));
    return image;
}

struct Corners {
    QImage topLeft, topRight, bottomLeft, bottomRight;
};

Corners mirrored(const QImage& topLeft, bool withBottom)
{
    const auto flip = [&](bool h, bool v) {
        QImage image = topLeft.mirrored(h, v);
        image.setDevicePixelRatio(topLeft.devicePixelRatio());
        return image;
    };
    return {topLeft, flip(true, false), withBottom ? flip(false, true) : QImage(),
            withBottom ? flip(true, true) : QImage()};
}

const Corners& highlightCorners(qreal radius, qreal ratio, const QRectF& rect, Appearance appearance)
{
    static QHash<CornerKey, Corners> cache;
    const CornerKey key{radius, ratio, highlightTop(appearance).rgba(), qRound(rect.height() * ratio)};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const QRectF local(0, 0, 4 * cornerBox(radius), rect.height());
        const QImage corner =
            lineCorner(radius, ratio, rect.height(), QPen(QBrush(highlightGradient(local, appearance)), 1));
        found = cache.insert(key, mirrored(corner, false));
    }
    return *found;
}

const Corners& borderCorners(qreal radius, qreal ratio, const QColor& colour)
{
    static QHash<CornerKey, Corners> cache;
    const CornerKey key{radius, ratio, colour.rgba(), 0};
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, mirrored(lineCorner(radius, ratio, 8 * cornerBox(radius), QPen(colour, 1)), true));
    return *found;
}

// The fill's corner squares. Fill colours are 8-bit, so the few that the looks and their
// animations pass through are all there is to keep.
const Corners& fillCorners(qreal radius, qreal ratio, const QColor& fill)
{
    static QHash<CornerKey, Corners> cache;
    const CornerKey key{radius, ratio, fill.rgba(), 0};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const qreal box = cornerBox(radius);
        QImage corner(QSize(int(std::ceil(box * ratio)), int(std::ceil(box * ratio))),
                      QImage::Format_ARGB32_Premultiplied);
        corner.setDevicePixelRatio(ratio);
        corner.fill(Qt::transparent);
        QPainter p(&corner);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(0, 0, 4 * box, 4 * box), radius), fill);
        p.end();
        found = cache.insert(key, mirrored(corner, true));
    }
    return *found;
}

// Tall thin rectangles are drawn as images: Qt hands a fill of many rows to its thread pool,
// which for a line costs far more than the line.
constexpr qreal columnRun = 256;

void drawColumn(QPainter& painter, QPointF top, qreal length, qreal ratio, const QColor& colour)
{
    static QHash<CornerKey, QImage> cache;
    const CornerKey key{0, ratio, colour.rgba(), 0};
    auto found = cache.find(key);
    if (found == cache.end()) {
        QImage column(QSize(int(std::ceil(ratio)), int(columnRun * ratio)), QImage::Format_ARGB32_Premultiplied);
        column.fill(colour);
        column.setDevicePixelRatio(ratio);
        found = cache.insert(key, column);
    }
    for (qreal at = 0; at < length; at += columnRun) {
        const qreal part = std::min(columnRun, length - at);
        painter.drawImage(QRectF(top.x(), top.y() + at, 1, part), *found, QRectF(0, 0, found->width(), part * ratio));
    }
}

// Rows 1 pt high and `columnRun` long, copied along a straight run.
void drawRow(QPainter& painter, QPointF left, qreal length, qreal ratio, const QImage& row)
{
    for (qreal at = 0; at < length; at += columnRun) {
        const qreal part = std::min(columnRun, length - at);
        painter.drawImage(QRectF(left.x() + at, left.y(), part, 1), row, QRectF(0, 0, part * ratio, row.height()));
    }
}

QImage rowImage(qreal ratio)
{
    QImage row(QSize(int(columnRun * ratio), int(std::ceil(ratio))), QImage::Format_ARGB32_Premultiplied);
    row.setDevicePixelRatio(ratio);
    row.fill(Qt::transparent);
    return row;
}

const QImage& solidRow(qreal ratio, const QColor& colour)
{
    static QHash<CornerKey, QImage> cache;
    const CornerKey key{0, ratio, colour.rgba(), 0};
    auto found = cache.find(key);
    if (found == cache.end()) {
        QImage row = rowImage(ratio);
        row.fill(colour);
        found = cache.insert(key, row);
    }
    return *found;
}

// The top run of the highlight: its gradient over the line's 1 pt.
const QImage& highlightRow(qreal ratio, const QRectF& rect, Appearance appearance)
{
    static QHash<CornerKey, QImage> cache;
    const CornerKey key{0, ratio, appearance == Appearance::dark ? 1u : 0u, qRound(rect.height() * ratio)};
    auto found = cache.find(key);
    if (found == cache.end()) {
        QImage row = rowImage(ratio);
        QPainter p(&row);
        p.fillRect(QRectF(0, 0, columnRun, 1), highlightGradient(QRectF(0, 0, 1, rect.height()), appearance));
        p.end();
        found = cache.insert(key, row);
    }
    return *found;
}

// The highlight's straight sides: 1 pt wide, from the corner square down to the middle.
const QImage& highlightColumn(qreal ratio, const QRectF& rect, qreal box, Appearance appearance)
{
    static QHash<CornerKey, QImage> cache;
    const CornerKey key{box, ratio, appearance == Appearance::dark ? 1u : 0u, qRound(rect.height() * ratio)};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const qreal side = rect.height() / 2 - box;
        QImage column(QSize(int(std::ceil(ratio)), int(std::ceil(side * ratio))), QImage::Format_ARGB32_Premultiplied);
        column.setDevicePixelRatio(ratio);
        column.fill(Qt::transparent);
        QPainter p(&column);
        p.fillRect(QRectF(0, 0, 1, side), highlightGradient(QRectF(0, -box, 1, rect.height()), appearance));
        p.end();
        found = cache.insert(key, column);
    }
    return *found;
}

void drawCorners(QPainter& painter, const QRectF& rect, qreal box, const Corners& corners)
{
    painter.drawImage(QRectF(rect.left(), rect.top(), box, box), corners.topLeft);
    painter.drawImage(QRectF(rect.right() - box, rect.top(), box, box), corners.topRight);
    if (!corners.bottomLeft.isNull()) {
        painter.drawImage(QRectF(rect.left(), rect.bottom() - box, box, box), corners.bottomLeft);
        painter.drawImage(QRectF(rect.right() - box, rect.bottom() - box, box, box), corners.bottomRight);
    }
}

} // namespace

void paintBackground(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    paintShadow(painter, rect, radius, look);
    paintFill(painter, rect, radius, look);
}

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    const ShadowLook& rest = dark ? restDark : restLight;
    const ShadowLook& hover = dark ? hoverDark : hoverLight;
    // The fill is opaque: the shadow beneath it need not be drawn there.
    const ShadowCover cover{rect, radius};
    // An animated shadow fades from one end's look to the other's.
    if (look.hover < 1)
        SoftShadow::paintRoundedRect(painter, rect, radius, rest.radius, {0, rest.y},
                                     black(rest.opacity * (1 - look.hover)), cover);
    if (look.hover > 0)
        SoftShadow::paintRoundedRect(painter, rect, radius, hover.radius, {0, hover.y},
                                     black(hover.opacity * look.hover), cover);
}

void paintFill(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fillColour(look);
    if (!drawnInPieces(rect, radius, painter)) {
        painter.fillPath(continuousRoundedRect(rect, radius), fill);
        // The top highlight: a 1 pt line inside the edge, white at the top fading out by the middle.
        painter.setPen(QPen(QBrush(highlightGradient(rect, look.appearance)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lineInside(rect, radius));
        painter.restore();
        return;
    }
    // Tiles large enough are drawn in pieces: cached corners, and rectangles for the straight runs
    // (drawn without antialiasing, which costs a whole path's setup even for a line).
    const qreal box = cornerBox(radius);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawCorners(painter, rect, box, fillCorners(radius, ratio, fill));
    painter.fillRect(QRectF(rect.left() + box, rect.top(), rect.width() - 2 * box, box), fill);
    painter.fillRect(QRectF(rect.left(), rect.top() + box, rect.width(), rect.height() - 2 * box), fill);
    painter.fillRect(QRectF(rect.left() + box, rect.bottom() - box, rect.width() - 2 * box, box), fill);
    // The highlight: its corners from the cache, its straight runs (the top and the upper halves of
    // the sides) as 1 pt strips of the same gradient.
    drawCorners(painter, rect, box, highlightCorners(radius, ratio, rect, look.appearance));
    drawRow(painter, QPointF(rect.left() + box, rect.top()), rect.width() - 2 * box, ratio,
            highlightRow(ratio, rect, look.appearance));
    const qreal side = rect.height() / 2 - box;
    if (side > 0) {
        const QImage& column = highlightColumn(ratio, rect, box, look.appearance);
        painter.drawImage(QPointF(rect.left(), rect.top() + box), column);
        painter.drawImage(QPointF(rect.right() - 1, rect.top() + box), column);
    }
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    QColor primary = primaryColour(look.appearance);
    primary.setAlphaF(look.appearance == Appearance::dark ? 0.1f : 0.07f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!drawnInPieces(rect, radius, painter)) {
        painter.setPen(QPen(primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lineInside(rect, radius));
        painter.restore();
        return;
    }
    const qreal box = cornerBox(radius);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawCorners(painter, rect, box, borderCorners(radius, ratio, primary));
    const QImage& row = solidRow(ratio, primary);
    drawRow(painter, QPointF(rect.left() + box, rect.top()), rect.width() - 2 * box, ratio, row);
    drawRow(painter, QPointF(rect.left() + box, rect.bottom() - 1), rect.width() - 2 * box, ratio, row);
    drawColumn(painter, QPointF(rect.left(), rect.top() + box), rect.height() - 2 * box, ratio, primary);
    drawColumn(painter, QPointF(rect.right() - 1, rect.top() + box), rect.height() - 2 * box, ratio, primary);
    painter.restore();
}

QMarginsF margins()
{
    QMarginsF widest;
    for (const ShadowLook& s : {restLight, restDark, hoverLight, hoverDark}) {
        const QMarginsF m = SoftShadow::margins(s.radius, {0, s.y});
        widest = QMarginsF(std::max(widest.left(), m.left()), std::max(widest.top(), m.top()),
                           std::max(widest.right(), m.right()), std::max(widest.bottom(), m.bottom()));
    }
    return widest;
}

} // namespace Tile

TileState::TileState(QObject* parent) : QObject(parent)
{
    connect(&m_hover, &AnimatedReal::changed, this, &TileState::changed);
    connect(&m_selected, &AnimatedReal::changed, this, &TileState::changed);
}

void TileState::setHover(bool hover)
{
    m_hover.moveTo(hover ? 1 : 0, Theme::easeSlow());
}

void TileState::setSelected(bool selected)
{
    m_selected.moveTo(selected ? 1 : 0, Theme::spring(0.2, 1));
}

Tile::Look TileState::look(Appearance appearance) const
{
    return {m_hover.value(), m_selected.value(), appearance};
}

namespace Materials {

QColor bar(Appearance appearance)
{
    QColor c = ThemeColors::current().bg.resolve(appearance);
    c.setAlphaF(0.92f);
    return c;
}

QColor regular(Appearance appearance)
{
    // Light: a cool grey rather than white, so the glass is a surface of its own between the
    // window (#F6F6F7) and a white pill on it; white here made all three nearly one colour.
    return appearance == Appearance::dark ? QColor::fromRgbF(0x3A / 255.0, 0x3A / 255.0, 0x3D / 255.0, 0.55)
                                          : QColor::fromRgbF(0xE2 / 255.0, 0xE2 / 255.0, 0xE6 / 255.0, 0.62);
}

} // namespace Materials

void paintPanelBackground(QPainter& painter, const QRectF& rect, bool highlighted, Appearance appearance)
{
    QColor primary = primaryColour(appearance);
    primary.setAlphaF(highlighted ? 0.055f : 0.04f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, 14), primary);
    painter.restore();
}

void paintBarBackground(QPainter& painter, const QRectF& rect, Appearance appearance)
{
    painter.fillRect(rect, Materials::bar(appearance));
}
