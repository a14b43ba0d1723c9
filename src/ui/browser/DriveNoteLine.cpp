/*
 * Draws a note symbol and, to its right, the note's text wrapped to the widget's width. The size
 * hints, heightForWidth, shownLines and the painting share one font, one line limit and the left
 * edge given by textLeft, so the height asked of the layout fits what is painted.
 */
#include "ui/browser/DriveNoteLine.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The caption font.
constexpr qreal noteFontSize = 10;
constexpr qreal noteSymbolGap = 4;

QFont noteFont()
{
    return Theme::font(noteFontSize);
}

} // namespace

DriveNoteLine::DriveNoteLine(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DriveNoteLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // A new text can need another number of lines, so the layout has to ask for the height again;
    // update alone would only repaint.
    updateGeometry();
    update();
}

qreal DriveNoteLine::textLeft() const
{
    // The symbol's slot is as wide as a line is high: a line height of 12 puts the text at 12 + 4
    // = 16.
    return QFontMetricsF(noteFont()).height() + noteSymbolGap;
}

QStringList DriveNoteLine::shownLines() const
{
    return WrappedText::lines(m_text, noteFont(), std::max<qreal>(1, width() - textLeft()), maxLines);
}

QSize DriveNoteLine::sizeHint() const
{
    const qreal natural = textLeft() + QFontMetricsF(noteFont()).horizontalAdvance(m_text) + 1;
    const int width = int(std::ceil(std::min<qreal>(natural, preferredWidth)));
    return QSize(width, heightForWidth(width));
}

QSize DriveNoteLine::minimumSizeHint() const
{
    const int width = int(std::ceil(textLeft())) + 40;
    return QSize(width, heightForWidth(width));
}

int DriveNoteLine::heightForWidth(int width) const
{
    return int(std::ceil(WrappedText::height(m_text, noteFont(), std::max<qreal>(1, width - textLeft()), maxLines)));
}

void DriveNoteLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dim = ThemeColors::current().dim.resolve(this);
    const QFont font = noteFont();
    const qreal line = QFontMetricsF(font).height();
    const qreal symbol = noteFontSize;
    // The symbol is centred in the first line's square, so it stays beside that line when the text
    // wraps.
    Glyphs::paint(painter, QRectF((line - symbol) / 2, (line - symbol) / 2, symbol, symbol), QStringLiteral("note.text"),
                  dim);
    const qreal left = textLeft();
    WrappedText::paintFromTop(painter, QRectF(left, 0, width() - left, height()), m_text, font, dim, maxLines,
                              Qt::AlignLeft);
}
