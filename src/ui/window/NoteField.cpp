#include "ui/window/NoteField.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

NoteField::NoteField(QWidget* parent, int fewest, int most, bool returnAddsLine)
    : QPlainTextEdit(parent), m_fewest(std::max(fewest, 1)), m_most(std::max(most, std::max(fewest, 1))),
      m_returnAddsLine(returnAddsLine)
{
    setObjectName(QStringLiteral("noteField"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &NoteField::fit);
    fit();
}

int NoteField::fittingHeight() const
{
    const QFontMetrics metrics(font());
    // The field wraps as its document does: at word boundaries, inside a word too long for a line.
    // Measured on the frame's inside: the scroll bar shows only once the field has stopped growing.
    const qreal textWidth = std::max(contentsRect().width() - 2 * document()->documentMargin(), 1.0);
    int lines = 0;
    for (const QString& paragraph : toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int paragraphLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textWidth);
            ++paragraphLines;
        }
        layout.endLayout();
        lines += std::max(paragraphLines, 1);
        if (lines >= m_most)
            break;
    }
    lines = std::clamp(lines, m_fewest, m_most);
    // A pixel of slack each side, so rounding never leaves the last line a pixel short of room.
    return lines * metrics.lineSpacing() + int(2 * document()->documentMargin()) + 2 * frameWidth() + 2;
}

void NoteField::fit()
{
    const int height = fittingHeight();
    const int full = m_most * QFontMetrics(font()).lineSpacing();
    setVerticalScrollBarPolicy(height - int(2 * document()->documentMargin()) - 2 * frameWidth() - 2 >= full
                                   ? Qt::ScrollBarAsNeeded
                                   : Qt::ScrollBarAlwaysOff);
    setFixedHeight(height);
}

void NoteField::keyPressEvent(QKeyEvent* event)
{
    if (!m_returnAddsLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}
