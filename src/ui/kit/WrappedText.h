#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Plain text wrapped at word boundaries to a width, in at most `maxLines` lines (0: no limit);
// a text that needs more lines ends its last one with "…", or, cut in the middle, puts "…" inside
// the last line so that the text's end stays (a file's extension).
namespace WrappedText {

QStringList lines(const QString& text, const QFont& font, qreal width, int maxLines,
                  Qt::TextElideMode cut = Qt::ElideRight);
qreal height(const QString& text, const QFont& font, qreal width, int maxLines);
// The lines centred vertically in `rect`, each aligned as `alignment` says (left, centre or right).
void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
           int maxLines, Qt::Alignment alignment);
// The lines from the top of `rect`.
void paintFromTop(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
                  int maxLines, Qt::Alignment alignment);

} // namespace WrappedText
