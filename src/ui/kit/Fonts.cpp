#include "ui/kit/Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The nearest weight among the family's faces; between two equally near, the lighter. A generic
// family ("Sans Serif") lists no faces of its own beyond one regular, so the faces are those of the
// family fontconfig draws it with. When the faces hold nothing at least as heavy as a heavy ask,
// the ask stands and the font engine makes what it can of it (a synthetic bold rather than none).
QFont::Weight nearestWeight(const QString& family, QFont::Weight wanted)
{
    static QHash<QString, QList<int>> weightsOf;
    auto found = weightsOf.find(family);
    if (found == weightsOf.end()) {
        const QString drawn = QFontInfo(QFont(family)).family();
        QList<int> weights;
        for (const QString& style : QFontDatabase::styles(drawn)) {
            if (QFontDatabase::italic(drawn, style))
                continue;
            const int w = QFontDatabase::weight(drawn, style);
            if (w > 0 && !weights.contains(w))
                weights.append(w);
        }
        found = weightsOf.insert(family, weights);
    }
    if (wanted > QFont::Medium && std::none_of(found->cbegin(), found->cend(), [&](int w) { return w > QFont::Medium; }))
        return wanted;
    int best = wanted;
    int bestDistance = -1;
    for (const int w : *found) {
        const int distance = std::abs(w - int(wanted));
        if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && w < best)) {
            best = w;
            bestDistance = distance;
        }
    }
    return QFont::Weight(best);
}

QString desktopFamily()
{
    return QApplication::font().family();
}

} // namespace

namespace Theme {

bool hasEqualDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - zero) > 0.01)
            return false;
    }
    return true;
}

QFont font(qreal pixels, QFont::Weight weight, Digits digits)
{
    QFont font(desktopFamily());
    if (digits == Digits::equal) {
        static QHash<QString, bool> equal;
        const QString family = font.family();
        auto found = equal.find(family);
        if (found == equal.end()) {
            QFont probe(family);
            probe.setPixelSize(64);
            found = equal.insert(family, hasEqualDigits(probe));
        }
        if (!*found)
            font = QFont(equalDigitsFamily());
    }
    // Whole sizes exactly; a fractional one (a zoomed size) through points at the screen's
    // logical resolution, which is what turns points into pixels.
    if (pixels == std::floor(pixels)) {
        font.setPixelSize(int(pixels));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        font.setPointSizeF(pixels * 72.0 / (screen ? screen->logicalDotsPerInchY() : 96.0));
    }
    font.setWeight(nearestWeight(font.family(), weight));
    return font;
}

const QFont& titleFont()
{
    static const QFont title = font(16, QFont::Bold);
    return title;
}

} // namespace Theme
