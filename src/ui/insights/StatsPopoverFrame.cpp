/*
 * Places a popover panel beside a target rectangle and draws its outline with an arrow towards
 * that target. place does all the deciding: it picks the side, clamps the frame into the parent
 * and stores the side and the arrow's height, which paintEvent then only turns into a shape. It
 * has to run again whenever the target moves.
 */
#include "ui/insights/StatsPopoverFrame.h"

#include "ui/insights/SlicePopover.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StatsPopoverFrame::StatsPopoverFrame(SlicePopover* popover, QWidget* parent) : QWidget(parent), m_popover(popover)
{
    setObjectName(QStringLiteral("slicePopoverFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(arrow, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(popover);
}

void StatsPopoverFrame::place(const QRect& target)
{
    QWidget* host = parentWidget();
    // The popover's wrapped texts need their fixed width to know their height.
    const QSize hint = m_popover->sizeHint();
    const QSize size(std::max(hint.width(), m_popover->minimumWidth()) + arrow, hint.height());
    // QRect::right() is the last column inside the rectangle, hence the 1: a target from 40 with
    // width 240 ends at 279, and the frame starts at 284.
    const int rightX = target.right() + 1 + gap;
    const int leftX = target.left() - gap - size.width();
    const bool roomRight = rightX + size.width() <= host->width();
    const bool roomLeft = leftX >= 0;
    const bool trailingIsRight = host->layoutDirection() == Qt::LeftToRight;
    const bool roomTrailing = trailingIsRight ? roomRight : roomLeft;
    const bool roomLeading = trailingIsRight ? roomLeft : roomRight;
    // Without room on either side it stays on the trailing one, moved in as far as it must.
    m_leading = !roomTrailing && roomLeading;
    // In a left-to-right layout the trailing side is the right one; a mirrored layout or the
    // leading side flips that, and both together cancel out.
    m_onRight = trailingIsRight != m_leading;
    layout()->setContentsMargins(m_onRight ? arrow : 0, 0, m_onRight ? 0 : arrow, 0);
    // The inner maximum keeps the upper bound from going negative when the frame is wider than its
    // parent, since std::clamp needs ordered bounds.
    const int x = std::clamp(m_onRight ? rightX : leftX, 0, std::max(0, host->width() - size.width()));
    const int wanted = target.center().y() - size.height() / 2;
    const int y = std::clamp(wanted, 0, std::max(0, host->height() - size.height()));
    setGeometry(x, y, size.width(), size.height());
    // The arrow's base stays off the rounded corners, at least 10 + 9 = 19 from either end, even
    // when clamping moved the frame away from the target's middle.
    m_arrowY = std::clamp(target.center().y() - y, int(radius) + arrowHalfWidth,
                          std::max(int(radius) + arrowHalfWidth, size.height() - int(radius) - arrowHalfWidth));
    update();
}

void StatsPopoverFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colours = ThemeColors::current();
    // Half a pixel in on each side puts the one-pixel outline on whole pixels; the arrow's side
    // gives up its width as well.
    const QRectF body = QRectF(rect()).adjusted(m_onRight ? arrow + 0.5 : 0.5, 0.5, m_onRight ? -0.5 : -arrow - 0.5,
                                                -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    QPainterPath tip;
    const qreal edge = m_onRight ? body.left() : body.right();
    const qreal point = m_onRight ? body.left() - arrow : body.right() + arrow;
    tip.moveTo(edge, m_arrowY - arrowHalfWidth);
    tip.lineTo(point, m_arrowY);
    tip.lineTo(edge, m_arrowY + arrowHalfWidth);
    tip.closeSubpath();
    // United, so the outline runs round panel and arrow with no line between them.
    shape = shape.united(tip);
    painter.setBrush(colours.panel.resolve(this));
    QColor stroke = colours.line.resolve(this);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
}
