#pragma once

#include <QFont>
#include <QString>

// A figure fitted to a width: at its own size when it fits, else in a smaller font down to a least
// share of that size, and only at that size cut with "…". A figure stays whole as long as it can
// be read at all; a cut one is the last resort.
namespace ShrunkText {

struct Fit {
    QFont font;
    QString text;
    // The font's size against the one asked for.
    qreal scale = 1;
};

Fit fit(const QString& text, const QFont& font, qreal width, qreal smallest,
        Qt::TextElideMode mode = Qt::ElideRight);

// The font at `scale` times its size.
QFont scaled(const QFont& font, qreal scale);

} // namespace ShrunkText
