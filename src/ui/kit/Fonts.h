#pragma once

#include <QFont>
#include <QString>

// The interface's fonts. Sizes are logical pixels, not Qt points (a Qt point is 1/72 inch, so
// 13 points would come out as 17 pixels).
namespace Theme {

enum class Digits { proportional, equal };

// The desktop's family at `pixels` and `weight`. A weight the family lacks falls to its nearest
// face (DejaVu Sans: medium to Book, semibold to Bold), so every machine draws the same face.
// Equal digits: Qt cannot ask a font for tabular figures, so the desktop's family is kept when
// its digits share one advance, else DejaVu Sans (whose digits do) stands in.
QFont font(qreal pixels, QFont::Weight weight = QFont::Normal, Digits digits = Digits::proportional);

// Group section names: 16, bold.
const QFont& titleFont();

// Whether the ten digits of a font share one advance.
bool hasEqualDigits(const QFont& font);

// The family that stands in for equal digits.
inline QString equalDigitsFamily()
{
    return QStringLiteral("DejaVu Sans");
}

} // namespace Theme
