/*
 * Shortens one piece of a line until the composed line fits a width. fit searches for how many
 * characters to keep, and shortened builds the piece for each candidate count. The line is
 * composed and measured afresh every time, so the words around the piece count towards the width.
 */
#include "ui/kit/ShortenedText.h"

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// A cut that does not fall between the two halves of a surrogate pair.
qsizetype whole(const QString& text, qsizetype at)
{
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        return at - 1;
    return at;
}

} // namespace

namespace ShortenedText {

QString shortened(const QString& piece, qsizetype kept, Qt::TextElideMode mode)
{
    if (kept >= piece.size())
        return piece;
    if (mode == Qt::ElideMiddle) {
        // The head gets the odd character: keeping 5 of "abcdefghij" gives a head of 3 and a tail
        // from 8, "abc…ij". A low surrogate at the tail's start is skipped, since its other half
        // was cut.
        const qsizetype head = whole(piece, (kept + 1) / 2);
        qsizetype tailStart = piece.size() - (kept - head);
        if (tailStart < piece.size() && piece.at(tailStart).isLowSurrogate())
            ++tailStart;
        return piece.left(head) + ellipsis + piece.mid(tailStart);
    }
    if (mode == Qt::ElideLeft) {
        qsizetype start = piece.size() - kept;
        if (start < piece.size() && piece.at(start).isLowSurrogate())
            ++start;
        return ellipsis + piece.mid(start);
    }
    return piece.left(whole(piece, kept)) + ellipsis;
}

QString fit(const std::function<QString(const QString& piece)>& compose, const QString& piece,
            const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode)
{
    const QString full = compose(piece);
    if (metrics.horizontalAdvance(full) <= width || piece.isEmpty())
        return full;
    // The most characters that still fit, found by halving: the width grows with what is kept.
    qsizetype fits = 0;
    qsizetype over = piece.size();
    // over is known to be too wide, as the full line was measured above. fits starts at 0
    // unmeasured, so "…" alone is the result even where that is still too wide.
    while (over - fits > 1) {
        const qsizetype middle = fits + (over - fits) / 2;
        if (metrics.horizontalAdvance(compose(shortened(piece, middle, mode))) <= width)
            fits = middle;
        else
            over = middle;
    }
    return compose(shortened(piece, fits, mode));
}

} // namespace ShortenedText
