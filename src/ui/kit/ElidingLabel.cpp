/*
 * Keeps the whole text apart from the shown one and cuts it afresh whenever the text, the width or
 * the font changes.
 */
#include "ui/kit/ElidingLabel.h"

#include <QEvent>
#include <QFontMetricsF>

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout go below QLabel's size hint, which follows whatever text fit() last
    // set.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void ElidingLabel::setWholeText(const QString& text)
{
    m_whole = text;
    setAccessibleName(text);
    fit();
}

void ElidingLabel::fit()
{
    // Without any width yet, the whole text is set; the next resize cuts it.
    const int room = contentsRect().width();
    const QString shown =
        room > 0 ? QFontMetricsF(font()).elidedText(m_whole, m_mode, room) : m_whole;
    setText(shown);
    setToolTip(shown == m_whole ? QString() : m_whole);
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}
