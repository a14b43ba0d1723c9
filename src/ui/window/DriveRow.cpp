/*
 * Lays out and paints a drive as one horizontal row. partsFor() works out the rectangles and fonts
 * from a width, the zoom and the actions' size hint; layoutParts() stores the result in m_parts,
 * and painting, the usage text and the base class's lamp, status and usage bar areas read it from
 * there. The height hints run the same calculation without storing it, so they agree with what is
 * painted. A change of size or zoom has to pass through layoutParts() before the next paint.
 */
#include "ui/window/DriveRow.h"

#include "catalog/IsolatedName.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveActions.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal spacerMin = 12;

} // namespace

DriveRow::DriveRow(qreal scale, QWidget* parent) : DriveTileView(scale, parent)
{
    // The base constructor cannot do this: while it runs, the virtual layoutParts() does not yet
    // reach the row's.
    layoutParts();
}

DriveRow::Parts DriveRow::partsFor(qreal width) const
{
    const qreal s = scale();
    Parts p;
    p.paddingY = 9 * s;
    p.spacing = 14 * s;
    // The row's title has no floor, unlike the card's.
    p.titleFont = Theme::font(13 * s, QFont::DemiBold);
    // The floors take over at small zooms: at 0.7 the subtitle would be 7.7 and becomes 9.5.
    p.subtitleFont = Theme::font(std::max(11 * s, 9.5));
    p.statusFont = Theme::font(std::max(10 * s, 9.0));
    p.usageFont = Theme::font(std::max(10 * s, 9.0), QFont::Normal, Theme::Digits::equal);

    // Heights first: every item is centred on the row's middle.
    p.lampSize = std::max(6 * s, 5.0);
    const QSizeF lamps = StatusLights::columnSize(p.lampSize);
    const qreal icon = 44 * s;
    const qreal textGap = 3 * s;
    const qreal titleH = lineHeight(p.titleFont);
    const qreal subtitleH = lineHeight(p.subtitleFont);
    const qreal statusH = lineHeight(p.statusFont);
    const qreal textH = titleH + textGap + subtitleH + textGap + statusH;
    const qreal usageH = usageBarHeight + 4 + lineHeight(p.usageFont);
    const QSize actions = this->actions()->sizeHint();
    const qreal contentH = std::max({lamps.height(), icon, textH, usageH, qreal(actions.height())});
    const qreal middle = p.paddingY + contentH / 2;

    // Left to right: the lamps (padded 4 × scale before and −10 × scale after), the icon, the texts.
    qreal x = p.paddingX + 4 * s;
    p.lamps = QRectF(x, middle - lamps.height() / 2, lamps.width(), lamps.height());
    x = p.lamps.right() - 10 * s + p.spacing;
    p.icon = QRectF(x, middle - icon / 2, icon, icon);
    const qreal textLeft = p.icon.right() + p.spacing;

    // Right to left: the actions' frame, the usage column; the texts take what is left before
    // the flexible space.
    const qreal frameW = std::max(actionsMinWidth, qreal(actions.width()));
    p.actionsFrame = QRectF(width - p.paddingX - frameW, middle - actions.height() / 2, frameW, actions.height());
    // On whole pixels: the actions are a widget.
    p.actions = QRectF(std::round(p.actionsFrame.right() - actions.width()), std::round(p.actionsFrame.top()),
                       actions.width(), actions.height());
    // The usage column grows with the zoom but does not shrink below 150: it is 150 wide at 0.7
    // and at 1, and 225 at 1.5.
    const qreal usageW = std::max(s, 1.0) * 150;
    p.usageColumn = QRectF(p.actionsFrame.left() - p.spacing - usageW, middle - usageH / 2, usageW, usageH);
    p.usageBar = QRectF(p.usageColumn.left(), p.usageColumn.top(), usageW, usageBarHeight);
    p.usageText = QRectF(p.usageColumn.left(), p.usageBar.bottom() + 4, usageW, lineHeight(p.usageFont));

    const qreal textRight = p.usageColumn.left() - p.spacing - spacerMin - p.spacing;
    // A narrow row leaves nothing for the texts: at width 300, zoom 1 and a frame 120 wide, the
    // usage column starts at 4 and textRight is -36, so the width is held at 0.
    const qreal textW = std::max(textRight - textLeft, 0.0);
    qreal y = middle - textH / 2;
    p.title = QRectF(textLeft, y, textW, titleH);
    y = p.title.bottom() + textGap;
    p.subtitle = QRectF(textLeft, y, textW, subtitleH);
    y = p.subtitle.bottom() + textGap;
    p.status = QRectF(textLeft, y, textW, statusH);
    return p;
}

int DriveRow::heightForWidth(int width) const
{
    const Parts p = partsFor(width);
    // Repeats the choice made for contentH in partsFor(); a new part has to be added in both
    // places. At zoom 1 the icon alone gives 44 + 2 × 9 = 62.
    const qreal content = std::max({p.lamps.height(), p.icon.height(), p.status.bottom() - p.title.top(),
                                    p.usageColumn.height(), p.actions.height()});
    return int(std::ceil(content + 2 * p.paddingY));
}

QSize DriveRow::sizeHint() const
{
    const int width = 700;
    return QSize(width, heightForWidth(width));
}

QSize DriveRow::minimumSizeHint() const
{
    // No height in partsFor() depends on the width, so 700 answers for any; the 0 lets a container
    // make the row narrower than its parts.
    return QSize(0, heightForWidth(700));
}

QPainterPath DriveRow::hitShape() const
{
    QPainterPath path;
    path.addRect(QRectF(rect()));
    return path;
}

QString DriveRow::usageText() const
{
    // The same text, font and width as the last line() call in paintParts(), so callers get what
    // is painted.
    const QString text = Drive::usageText(usage().indexed, usage().capacity, 2);
    return QFontMetricsF(m_parts.usageFont).elidedText(text, Qt::ElideRight, m_parts.usageText.width());
}

void DriveRow::layoutParts()
{
    m_parts = partsFor(width());
    actions()->setGeometry(m_parts.actions.toAlignedRect());
}

void DriveRow::paintParts(QPainter& painter, Appearance appearance)
{
    const Parts& p = m_parts;
    const ThemeColors& colors = ThemeColors::current();
    const QColor dim = colors.dim.resolve(appearance);

    paintLamps(painter, appearance);
    paintIcon(painter, p.icon, appearance);

    // The text is measured in the font it is painted in, so a long name ends in an ellipsis
    // instead of running into the usage column.
    const auto line = [&](const QRectF& area, const QFont& font, const QColor& colour, const QString& text) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width()));
    };
    line(p.title, p.titleFont, colors.text.resolve(appearance), isolatedName(drive().displayName()));
    line(p.subtitle, p.subtitleFont, dim, drive().cardSubtitle(liveSpace()));
    line(p.status, p.statusFont, dim, statusLine());

    paintUsageBar(painter, appearance);
    line(p.usageText, p.usageFont, dim, Drive::usageText(usage().indexed, usage().capacity, 2));
}
