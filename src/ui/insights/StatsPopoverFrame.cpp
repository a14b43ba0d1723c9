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
    const QSize inner = m_popover->sizeHint();
    const QSize size(inner.width() + arrow, inner.height());
    const int trailingX = target.right() + 1 + gap;
    m_leading = trailingX + size.width() > host->width() && target.left() - gap - size.width() >= 0;
    layout()->setContentsMargins(m_leading ? 0 : arrow, 0, m_leading ? arrow : 0, 0);
    const int x = m_leading ? target.left() - gap - size.width() : trailingX;
    const int wanted = target.center().y() - size.height() / 2;
    const int y = std::clamp(wanted, 0, std::max(0, host->height() - size.height()));
    setGeometry(x, y, size.width(), size.height());
    m_arrowY = std::clamp(target.center().y() - y, int(radius) + arrowHalfWidth,
                          std::max(int(radius) + arrowHalfWidth, size.height() - int(radius) - arrowHalfWidth));
    update();
}

void StatsPopoverFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colours = ThemeColors::current();
    const QRectF body = QRectF(rect()).adjusted(m_leading ? 0.5 : arrow + 0.5, 0.5, m_leading ? -arrow - 0.5 : -0.5,
                                                -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    QPainterPath tip;
    const qreal edge = m_leading ? body.right() : body.left();
    const qreal point = m_leading ? body.right() + arrow : body.left() - arrow;
    tip.moveTo(edge, m_arrowY - arrowHalfWidth);
    tip.lineTo(point, m_arrowY);
    tip.lineTo(edge, m_arrowY + arrowHalfWidth);
    tip.closeSubpath();
    shape = shape.united(tip);
    painter.setBrush(colours.panel.resolve(this));
    QColor stroke = colours.line.resolve(this);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
}
