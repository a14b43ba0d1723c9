#pragma once

#include <QFontMetricsF>
#include <QString>

#include <functional>

// One line that holds a name or a query among words of its own ("No Results for “<query>”"):
// when the line is too wide, only the name or query gives way, shortened with "…" (a name in its
// middle, so its start and its end stay; a query at its end, as typed), and the words around it
// stay whole. Views show the whole line as tooltip and accessible name.
namespace ShortenedText {

// The line `compose` makes of `piece`, the piece shortened until the line fits `width`; the
// piece gives way to "…" alone before anything else is cut.
QString fit(const std::function<QString(const QString& piece)>& compose, const QString& piece,
            const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode);

// The piece kept to `kept` of its characters around "…" (never splitting a character of two
// UTF-16 units); the piece itself when it has no more.
QString shortened(const QString& piece, qsizetype kept, Qt::TextElideMode mode);

} // namespace ShortenedText
