/*
 * Draws a label's text shrunk or elided to the current width while text() stays whole. shown()
 * decides the text and font anew on each call from the contents width; painting, shownText and
 * shownFont all rely on it, and the tooltip does through shortened(), so they agree.
 * minimumSizeHint tells layouts how far the label may be squeezed.
 */
#include "ui/kit/ShortenedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

ShortenedLabel::ShortenedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ShortenedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    update();
}

void ShortenedLabel::setKeepsFirstWord(bool keeps)
{
    if (m_keepsFirstWord == keeps)
        return;
    m_keepsFirstWord = keeps;
    // Only the minimum size depends on this flag, not the drawing, so no repaint is asked for.
    updateGeometry();
}

void ShortenedLabel::setSmallestScale(qreal scale)
{
    if (m_smallestScale == scale)
        return;
    m_smallestScale = scale;
    updateGeometry();
    update();
}

ShrunkText::Fit ShortenedLabel::shown() const
{
    // Without shrinking allowed, plain eliding in the label's own font is enough.
    if (m_smallestScale >= 1)
        return {font(), fontMetrics().elidedText(text(), m_mode, contentsRect().width())};
    return ShrunkText::fit(text(), font(), contentsRect().width(), m_smallestScale, m_mode);
}

QString ShortenedLabel::shownText() const
{
    return shown().text;
}

QFont ShortenedLabel::shownFont() const
{
    return shown().font;
}

QSize ShortenedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const QString ellipsis = QStringLiteral("…");
    int least = fontMetrics().horizontalAdvance(ellipsis);
    if (m_keepsFirstWord) {
        // For "Disk usage" the first space is at 4, so the least width is that of "Disk" plus "…"
        // plus 1. With no space inside, or no text, the whole width is the minimum.
        const QString trimmed = text().trimmed();
        const qsizetype space = std::find_if(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); }) -
                                trimmed.begin();
        // A pixel to spare: the shortening measures the first word and "…" apart.
        least = space >= trimmed.size() ? whole.width()
                                        : fontMetrics().horizontalAdvance(trimmed.left(space)) + least + 1;
    }
    // The cap keeps a text narrower than "…" from asking for more than it needs.
    return {std::min(whole.width(), least + margins.left() + margins.right()), whole.height()};
}

bool ShortenedLabel::event(QEvent* event)
{
    // A tooltip of its own wins; otherwise a shortened text shows whole under the pointer.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // shortened() compares text only, so a text that merely shrank gets no tooltip. Hiding
        // clears one still showing from elsewhere.
        if (shortened())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ShortenedLabel::paintEvent(QPaintEvent* event)
{
    const ShrunkText::Fit drawn = shown();
    // Text that fits unchanged is left to QLabel.
    if (drawn.text == text() && drawn.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(drawn.font);
    // visualAlignment swaps left and right in a right-to-left layout, which drawItemText does not
    // do by itself.
    style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), drawn.text, foregroundRole());
}
