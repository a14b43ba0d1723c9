/*
 * Holds the fixed table of drive colours and answers lookups by id with a colour, a translated
 * name or a menu image. The two rows are flattened once into a single list, which the lookups
 * search from front to back. Menu images are painted on first request at two pixel densities and
 * then stay in a cache that is never emptied, so later calls do no painting.
 */
#include "ui/kit/Palette.h"

#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The names are English text keys of the translations; listed here so the translation tools find them.
const char* const englishNames[] = {
    QT_TRANSLATE_NOOP("Palette", "Rose"),   QT_TRANSLATE_NOOP("Palette", "Orange"),
    QT_TRANSLATE_NOOP("Palette", "Amber"),  QT_TRANSLATE_NOOP("Palette", "Lime"),
    QT_TRANSLATE_NOOP("Palette", "Green"),  QT_TRANSLATE_NOOP("Palette", "Mint"),
    QT_TRANSLATE_NOOP("Palette", "Cyan"),   QT_TRANSLATE_NOOP("Palette", "Blue"),
    QT_TRANSLATE_NOOP("Palette", "Indigo"), QT_TRANSLATE_NOOP("Palette", "Violet"),
    QT_TRANSLATE_NOOP("Palette", "Pink"),   QT_TRANSLATE_NOOP("Palette", "Stone"),
    QT_TRANSLATE_NOOP("Palette", "Wine"),   QT_TRANSLATE_NOOP("Palette", "Rust"),
    QT_TRANSLATE_NOOP("Palette", "Ochre"),  QT_TRANSLATE_NOOP("Palette", "Olive"),
    QT_TRANSLATE_NOOP("Palette", "Forest"), QT_TRANSLATE_NOOP("Palette", "Teal"),
    QT_TRANSLATE_NOOP("Palette", "Petrol"), QT_TRANSLATE_NOOP("Palette", "Navy"),
    QT_TRANSLATE_NOOP("Palette", "Plum"),   QT_TRANSLATE_NOOP("Palette", "Purple"),
    QT_TRANSLATE_NOOP("Palette", "Berry"),  QT_TRANSLATE_NOOP("Palette", "Graphite"),
};

// The returned pointer stays valid because it points into the static joined list, which never
// changes after it is built.
const Palette::Swatch* find(const QString& id)
{
    for (const Palette::Swatch& swatch : Palette::all()) {
        if (swatch.id == id)
            return &swatch;
    }
    return nullptr;
}

// Coordinates are in logical units: the ratio set on the pixmap maps the 16-unit square to 16 or
// 32 device pixels, so lengths worked out in device pixels are divided by the ratio.
QPixmap drawSwatch(const QColor& colour, bool selected, const QColor& ring, int ratio)
{
    const int edge = Palette::swatchImageSize;
    QPixmap pixmap(edge * ratio, edge * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, edge, edge);
    // Edges on whole device pixels: exactly the drawing's 2.5 inset and 1.5 ring at 2x; at 1x the
    // colour is inset 3 and the ring 1 wide, rather than half-covered pixels that blur both.
    const qreal inset = std::ceil(2.5 * ratio) / ratio;
    QPainterPath fill;
    fill.addRoundedRect(square.adjusted(inset, inset, -inset, -inset), 1.5, 1.5);
    painter.fillPath(fill, colour);
    if (selected) {
        const qreal width = std::max(qreal(1), std::floor(1.5 * ratio)) / ratio;
        painter.setPen(QPen(ring, width));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path moves in by half the width. At 2x that is 0.75,
        // which puts the ring's outer side on the image edge with an outer corner radius of 3.75.
        const QRectF edgeLine = square.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(edgeLine, 3.75 - width / 2, 3.75 - width / 2);
    }
    return pixmap;
}

} // namespace

namespace Palette {

const std::array<Row, 2>& rows()
{
    // Order matters: the position in the joined rows also picks the entry of englishNames. "wine"
    // opens the second row, so it has index 12 and englishNames[12] is "Wine"; a swatch added or
    // moved here needs the same change there.
    static const std::array<Row, 2> table{{
        {{{"rose", 0xE2645E},
          {"orange", 0xEE8D3E},
          {"amber", 0xE9BB4B},
          {"lime", 0xB3CD52},
          {"green", 0x62C16D},
          {"mint", 0x47C3A4},
          {"cyan", 0x4AB5D8},
          {"blue", 0x5D8DEB},
          {"indigo", 0x837CE4},
          {"violet", 0xB273D9},
          {"pink", 0xE172B0},
          {"stone", 0xA8A197}}},
        {{{"wine", 0x9C3B3B},
          {"rust", 0xB0602A},
          {"ochre", 0xAD8A2C},
          {"olive", 0x7C8C33},
          {"forest", 0x3D8748},
          {"teal", 0x2C8A78},
          {"petrol", 0x2E7D98},
          {"navy", 0x3B5BA6},
          {"plum", 0x6350A6},
          {"purple", 0x8A4AA6},
          {"berry", 0xA6487E},
          {"graphite", 0x6D6D72}}},
    }};
    return table;
}

const std::vector<Swatch>& all()
{
    static const std::vector<Swatch> joined = [] {
        std::vector<Swatch> list;
        for (const Row& row : rows())
            list.insert(list.end(), row.begin(), row.end());
        return list;
    }();
    return joined;
}

std::optional<QColor> color(const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    // The table's numbers carry no alpha; fromRgb ignores that byte and makes the colour opaque.
    if (const Swatch* swatch = find(*id))
        return QColor::fromRgb(swatch->hex);
    return std::nullopt;
}

QString name(const QString& id)
{
    // Walks by index instead of calling find, because the position is what leads to the English
    // name.
    const std::vector<Swatch>& list = all();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return QCoreApplication::translate("Palette", englishNames[i]);
    }
    return QCoreApplication::translate("Palette", "Stone");
}

QIcon swatchImage(const QString& id, bool selected, Appearance appearance)
{
    static QHash<QString, QIcon> cache;
    // Each of the three inputs can change the picture, so all of them belong in the key.
    const QString key = QStringLiteral("%1/%2/%3").arg(id).arg(int(selected)).arg(int(appearance));
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // An id without a swatch still gets an icon: nothing is filled, and only the ring shows when
    // selected.
    const QColor colour = color(id).value_or(QColor(Qt::transparent));
    const QColor ring = ThemeColors::current().text.resolve(appearance);
    QIcon icon;
    icon.addPixmap(drawSwatch(colour, selected, ring, 1));
    icon.addPixmap(drawSwatch(colour, selected, ring, 2));
    cache.insert(key, icon);
    return icon;
}

} // namespace Palette
