#include "ui/kit/Glyphs.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QString folder = QStringLiteral(":/glyphs/");

struct Key {
    QString name;
    int weight;
    int eighths; // device size in eighths of a pixel
    QRgb colour;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.name, k.weight, k.eighths, k.colour);
}

QHash<Key, QImage>& glyphCache()
{
    static QHash<Key, QImage> images;
    return images;
}

// The drawing's text with the outline width put in. Drawings mark their outline widths "{w}".
QByteArray source(const QString& name, qreal strokeWidth)
{
    static QHash<QString, QByteArray> texts;
    auto found = texts.find(name);
    if (found == texts.end()) {
        QFile file(folder + name + QStringLiteral(".svg"));
        found = texts.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray text = *found;
    return text.replace("{w}", QByteArray::number(strokeWidth, 'f', 3));
}

// Black marks stay, white marks cut holes: the coverage left is alpha × (1 − lightness), all in
// the one colour.
void tint(QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            // Premultiplied: the light share is green / alpha.
            const int light = std::min(255, qGreen(p) * 255 / a);
            const int coverage = a * (255 - light) / 255 * qAlpha(colour) / 255;
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), coverage));
        }
    }
}

// Below 12 device pixels the 3 × 3 grid's outlined squares are under two pixels each and blur into
// one grey patch. There it is drawn on the pixel grid instead: nine solid squares one pixel apart.
bool pixelForm(const QString& name, int pixels, QImage& image, QRgb colour)
{
    if (name != QLatin1String("square.grid.3x3") || pixels >= 12 || pixels < 5)
        return false;
    const int cell = (pixels - 2) / 3;
    const int offset = (pixels - (3 * cell + 2)) / 2;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = offset + column * (cell + 1);
            const int y = offset + row * (cell + 1);
            for (int dy = 0; dy < cell; ++dy) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + dy));
                for (int dx = 0; dx < cell; ++dx)
                    line[x + dx] = qPremultiply(colour);
            }
        }
    }
    return true;
}

} // namespace

QStringList Glyphs::names()
{
    QStringList names;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

bool Glyphs::exists(const QString& name)
{
    // Names are words and dots; nothing that could reach outside the glyphs' folder.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    return word.match(name).hasMatch() && QFile::exists(folder + name + QStringLiteral(".svg"));
}

qreal Glyphs::strokeWidth(QFont::Weight weight)
{
    // 1.75 units (of 24) at regular, 2.5 at bold.
    return 0.75 + int(weight) / 400.0;
}

QImage Glyphs::image(const QString& name, qreal size, qreal ratio, const QColor& colour, QFont::Weight weight)
{
    const int pixels = int(std::ceil(size * ratio - 0.01));
    if (pixels <= 0 || !exists(name))
        return {};
    // Sizes that differ by less than an eighth of a device pixel draw alike.
    const Key key{name, int(weight), int(std::lround(size * ratio * 8)), colour.rgba()};
    auto found = glyphCache().find(key);
    if (found != glyphCache().end())
        return *found;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!pixelForm(name, pixels, image, colour.rgba())) {
        // Small glyphs keep outlines of at least 0.9 device pixels, or they fade to grey.
        const qreal unitsPerPixel = 24.0 / pixels;
        const qreal width = std::max(strokeWidth(weight), 0.9 * unitsPerPixel);
        QSvgRenderer renderer(source(name, width));
        if (renderer.isValid()) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(0, 0, size * ratio, size * ratio));
        }
        tint(image, colour.rgba());
    }
    image.setDevicePixelRatio(ratio);
    return *glyphCache().insert(key, image);
}

void Glyphs::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour,
                   QFont::Weight weight)
{
    const qreal size = std::min(rect.width(), rect.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage img = image(name, size, ratio, colour, weight);
    if (img.isNull())
        return;
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.drawImage(QRectF(square.topLeft(), QSizeF(img.width(), img.height()) / ratio), img);
}
