#include "ui/kit/WrappedText.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

struct WrapKey {
    QString text;
    QFont font;
    qreal width;
    int maxLines;
    Qt::TextElideMode cut;
    bool operator==(const WrapKey& other) const
    {
        return width == other.width && maxLines == other.maxLines && cut == other.cut && text == other.text &&
               font == other.font;
    }
};

size_t qHash(const WrapKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.maxLines, int(key.cut));
}

QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines, Qt::TextElideMode cut)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (maxLines > 0 && out.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut to the width when it does not fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            out << QFontMetricsF(font).elidedText(rest, cut, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

} // namespace

namespace WrappedText {

QStringList lines(const QString& text, const QFont& font, qreal width, int maxLines, Qt::TextElideMode cut)
{
    if (text.isEmpty())
        return {};
    // A card asks for the same lines for its height, its layout and its painting, at every frame of
    // a zoom: shaping them once is most of the work saved.
    thread_local QCache<WrapKey, QStringList> known(2048);
    WrapKey key{text, font, width, maxLines, cut};
    if (const QStringList* found = known.object(key))
        return *found;
    QStringList out = wrapLines(text, font, width, maxLines, cut);
    known.insert(std::move(key), new QStringList(out));
    return out;
}

qreal height(const QString& text, const QFont& font, qreal width, int maxLines)
{
    return lines(text, font, width, maxLines).size() * QFontMetricsF(font).height();
}

namespace {

void paintLines(QPainter& painter, const QRectF& rect, qreal top, const QStringList& shown, const QFont& font,
                const QColor& colour, Qt::Alignment alignment)
{
    const qreal lineHeight = QFontMetricsF(font).height();
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    for (int i = 0; i < shown.size(); ++i) {
        const QRectF line(rect.left(), top + i * lineHeight, rect.width(), lineHeight);
        // Not clipped to the line's box: a fallback face (of an isolate mark, say) makes the line's
        // text taller than the box, and the clip then cuts off an underscore below the baseline.
        painter.drawText(line,
                         (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine |
                             Qt::TextDontClip,
                         shown[i]);
    }
    painter.restore();
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
           int maxLines, Qt::Alignment alignment)
{
    const QStringList shown = lines(text, font, rect.width(), maxLines);
    const qreal total = shown.size() * QFontMetricsF(font).height();
    paintLines(painter, rect, rect.top() + (rect.height() - total) / 2, shown, font, colour, alignment);
}

void paintFromTop(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
                  int maxLines, Qt::Alignment alignment)
{
    paintLines(painter, rect, rect.top(), lines(text, font, rect.width(), maxLines), font, colour, alignment);
}

} // namespace WrappedText
