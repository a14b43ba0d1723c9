/*
 * Measures, breaks and paints one plain text. The setters store their value and drop the cached
 * lines; lines() lays them out again for the width asked, and both heightFor and painting read
 * from it when wrapping. Without wrapping there is one elided line, whose height does not depend
 * on the width.
 */
#include "ui/window/TaskText.h"

#include "ui/kit/LayerOpacity.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

TaskText::TaskText(const QFont& font, ThemeColor colour, qreal alpha, QWidget* parent)
        : QWidget(parent), m_font(font), m_colour(colour), m_alpha(alpha)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(font);
}

// The line breaks are replaced according to the mode at this moment, so setWrapping belongs before
// setText: a text set earlier keeps its spaces.
void TaskText::setText(const QString& text)
{
    QString plain = text;
    // A line break of the text itself: a space on one line, a new line when wrapping.
    plain.replace(QLatin1Char('\n'), m_wrap ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' ')));
    if (plain == m_text)
        return;
    const qreal before = m_idealWidth;
    m_text = plain;
    m_idealWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
    forgetLines();
    // A wrapped text can need another height even when its total width is the same.
    if (m_idealWidth != before || m_wrap)
        updateGeometry();
    update();
}

void TaskText::setElide(Qt::TextElideMode mode)
{
    if (mode == m_elide)
        return;
    m_elide = mode;
    forgetLines();
    update();
}

void TaskText::setWrapping(int lines)
{
    m_wrap = true;
    m_maxLines = lines;
    forgetLines();
    updateGeometry();
}

qreal TaskText::ascent() const
{
    return QFontMetricsF(m_font).ascent();
}

void TaskText::forgetLines()
{
    m_lines.clear();
    // No real width is -1, so the next lines() call lays out anew.
    m_linesWidth = -1;
}

// The reference holds until a call with another width or a setter replaces the lines.
const std::vector<TaskText::Line>& TaskText::lines(int width) const
{
    if (width != m_linesWidth) {
        m_lines = layOut(width);
        m_linesWidth = width;
    }
    return m_lines;
}

std::vector<TaskText::Line> TaskText::layOut(qreal width) const
{
    const QFontMetricsF metrics(m_font);
    if (!m_wrap)
        return {{metrics.elidedText(m_text, m_elide, width), metrics.ascent()}};
    std::vector<Line> lines;
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With m_maxLines 2, the second pass has one line stored and is the last. It takes all the
        // remaining text, not just what fits, so that eliding has something to shorten.
        const bool last = m_maxLines > 0 && int(lines.size()) + 1 == m_maxLines;
        QString text = m_text.mid(line.textStart(), last ? -1 : line.textLength());
        // simplified() also turns the line separators left in the rest into spaces, as this is
        // drawn as one line.
        if (last)
            text = metrics.elidedText(text.simplified(), Qt::ElideRight, width);
        else
            text = text.trimmed();
        lines.push_back({text, y + metrics.ascent()});
        y += metrics.lineSpacing();
        if (last)
            break;
    }
    layout.endLayout();
    // At least one line is returned, since heightFor subtracts 1 from an unsigned count.
    if (lines.empty())
        lines.push_back({QString(), metrics.ascent()});
    return lines;
}

int TaskText::heightFor(int width) const
{
    const QFontMetricsF metrics(m_font);
    if (!m_wrap)
        return int(std::ceil(metrics.height()));
    const size_t count = lines(width).size();
    // Three lines of height 16 and spacing 18 need 16 + 2 * 18 = 52.
    return int(std::ceil(metrics.height() + metrics.lineSpacing() * qreal(count - 1)));
}

QSize TaskText::sizeHint() const
{
    return {int(std::ceil(idealWidth())), heightFor(int(std::ceil(idealWidth())))};
}

void TaskText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(LayerOpacity::effective(this));
    QColor colour = m_colour.resolve(this);
    colour.setAlphaF(colour.alphaF() * m_alpha);
    painter.setPen(colour);
    painter.setFont(m_font);
    // One line sits in the middle of the widget; wrapped lines start at the top.
    const qreal top = m_wrap ? 0 : (height() - QFontMetricsF(m_font).height()) / 2;
    // drawText takes the baseline, which is why each line's y includes the ascent.
    for (const Line& line : lines(width()))
        painter.drawText(QPointF(0, top + line.y), line.text);
}
