/*
 * Lays out and paints a drive as a card, a centred column from the icon down to the action
 * buttons. partsFor does all the geometry: layoutParts stores its result in m_parts for painting,
 * and heightForWidth runs it for a width under consideration and keeps only the height. Since both
 * use the same calculation, a card given its own height has room for all its parts. Usage fits and
 * heights are cached because a grid asks for them very often.
 */
#include "ui/window/DriveCard.h"

#include "catalog/IsolatedName.h"
#include "ui/kit/DriveStatusLine.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveActions.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

constexpr qreal statusMinHeight = 26;
constexpr int statusMaxLines = 2;
const QFont& usageFont()
{
    static const QFont font = Theme::font(DriveCard::usagePixels, QFont::Normal, Theme::Digits::equal);
    return font;
}

const QFont& statusFont()
{
    static const QFont font = Theme::font(10);
    return font;
}

} // namespace

DriveCard::DriveCard(qreal scale, QWidget* parent) : DriveTileView(scale, parent)
{
    layoutParts();
}

// The small tolerance lets a scale that rounding left just under 0.8 still count as 0.8.
bool DriveCard::showsStatus(qreal scale)
{
    return scale >= 0.8 - 1e-6;
}

DriveCard::UsageFit DriveCard::fitUsage(int64_t used, int64_t capacity, qreal width)
{
    // Asked for each card's height, layout and painting at every frame of a zoom; measuring the
    // texts is the cost.
    struct Fit {
        int64_t used, capacity;
        qreal width;
        UsageFit fit;
    };
    // Each key has one possible slot, and a newcomer overwrites what was there, so the memory
    // stays bounded. One cache per thread needs no lock.
    thread_local std::array<std::optional<Fit>, 256> fits;
    const size_t slot = qHashMulti(0, used, capacity, width) % fits.size();
    // The hash picks only the slot; comparing the full key keeps two cards that share a slot from
    // getting each other's text. The font isn't part of the key because it never changes.
    if (const std::optional<Fit>& f = fits[slot]; f && f->used == used && f->capacity == capacity && f->width == width)
        return f->fit;
    UsageFit fit = measureUsage(used, capacity, width);
    fits[slot] = Fit{used, capacity, width, fit};
    return fit;
}

// Gives up precision first, from two decimals to none, then size, and cuts the text only as the
// last resort.
DriveCard::UsageFit DriveCard::measureUsage(int64_t used, int64_t capacity, qreal width)
{
    const QFontMetricsF metrics(usageFont());
    for (const int digits : {2, 1, 0}) {
        const QString text = Drive::usageText(used, capacity, digits);
        if (metrics.horizontalAdvance(text) <= width)
            return {text, digits, 1};
    }
    const QString text = Drive::usageText(used, capacity, 0);
    const qreal advance = metrics.horizontalAdvance(text);
    // A text 200 wide in a room of 160 gets 0.8, unless smallestUsageScale is larger.
    const qreal scale = std::max(width / advance, smallestUsageScale);
    // Still too wide at the smallest size: cut at that size.
    const QString shown = advance * scale > width ? metrics.elidedText(text, Qt::ElideRight, width / scale) : text;
    return {shown, 0, scale};
}

// Works downwards with y as the top of the next part. Everything is in the card's own coordinates
// and nothing is stored, so it can be asked about widths the card doesn't have.
DriveCard::Parts DriveCard::partsFor(qreal width) const
{
    const qreal s = scale();
    Parts p;
    // The padding shrinks with the zoom but stops growing at 14, while the spacing keeps growing:
    // at 1.5 they are 14 and 15.
    p.padding = std::min(s, 1.0) * 14;
    p.spacing = 10 * s;
    // Both fonts have a floor for legibility: at 0.8 the title would be 10.4 and becomes 11, the
    // subtitle 8.8 and becomes 9.5.
    p.titleFont = Theme::font(std::max(13 * s, 11.0), QFont::DemiBold);
    p.subtitleFont = Theme::font(std::max(11 * s, 9.5));
    const qreal left = p.padding;
    // Kept from going negative on a card narrower than its padding.
    const qreal inner = std::max(width - 2 * p.padding, 0.0);
    const qreal centre = width / 2;
    qreal y = p.padding;

    // The icon, padded 6 × scale at the top, with the lamps over its leading edge.
    const qreal icon = 78 * s;
    y += 6 * s;
    p.icon = QRectF(centre - icon / 2, y, icon, icon);
    p.lampSize = std::max(6 * s, 5.0);
    const QSizeF lamps = StatusLights::columnSize(p.lampSize);
    p.lamps = QRectF(p.icon.left() - 14 * s, p.icon.center().y() - lamps.height() / 2, lamps.width(), lamps.height());
    // At scale 1 the icon runs from 14 + 6 = 20 to 98, and the title starts at 108.
    y = p.icon.bottom() + p.spacing;

    p.title = QRectF(left, y, inner, lineHeight(p.titleFont));
    y = p.title.bottom() + 2;
    p.subtitle = QRectF(left, y, inner, lineHeight(p.subtitleFont));
    y = p.subtitle.bottom() + p.spacing;

    p.usageBar = QRectF(left, y, inner, usageBarHeight);
    y = p.usageBar.bottom() + 4;
    p.usageText = QRectF(left, y, inner, lineHeight(usageFont()));
    p.usage = fitUsage(usage().indexed, usage().capacity, inner);
    y = p.usageText.bottom() + p.spacing;

    // Below the limit status stays empty and takes no height, and the actions move up.
    if (showsStatus(s)) {
        const QString text = keepCountsWithWords(statusLine());
        // Room for at least 26, so a shorter status text doesn't pull the actions up. Text, font,
        // width and line limit must be the same in statusLines and paintParts, or the lines would
        // break differently from what was measured.
        const qreal h = std::max(statusMinHeight, WrappedText::height(text, statusFont(), inner, statusMaxLines));
        p.status = QRectF(left, y, inner, h);
        y = p.status->bottom() + p.spacing;
    }

    const QSize actions = this->actions()->sizeHint();
    // On whole pixels: the actions are a widget.
    p.actions = QRectF(std::round(centre - actions.width() / 2.0), std::round(y), actions.width(), actions.height());
    return p;
}

QStringList DriveCard::statusLines() const
{
    if (!m_parts.status)
        return {};
    return WrappedText::lines(keepCountsWithWords(statusLine()), statusFont(), m_parts.status->width(), statusMaxLines);
}

int DriveCard::heightForWidth(int width) const
{
    // Asked for every card at every relayout of a grid: only the zoom, the width and the lines of
    // the status line change the height.
    const QString status = showsStatus(scale()) ? statusLine() : QString();
    if (m_height && m_height->width == width && m_height->scale == scale() && m_height->status == status)
        return m_height->height;
    const Parts p = partsFor(width);
    // Rounded up, since a fraction lost here would cut into the bottom padding.
    const int height = int(std::ceil(p.actions.bottom() + p.padding));
    m_height = HeightForWidth{width, scale(), status, height};
    return height;
}

QSize DriveCard::sizeHint() const
{
    // Follows the zoom down to 150: a scale of 0.6 would give 138.
    const int width = int(std::ceil(std::max(230 * scale(), 150.0)));
    return QSize(width, heightForWidth(width));
}

QPainterPath DriveCard::hitShape() const
{
    return continuousRoundedRect(QRectF(rect()), tileRadius());
}

// Painting and statusLines read m_parts, so this has to run again whenever the width, the zoom or
// a text that affects the layout changes.
void DriveCard::layoutParts()
{
    m_parts = partsFor(width());
    // The rectangle already lies on whole pixels, so the conversion doesn't enlarge it.
    actions()->setGeometry(m_parts.actions.toAlignedRect());
}

void DriveCard::paintParts(QPainter& painter, Appearance appearance)
{
    const Parts& p = m_parts;
    const ThemeColors& colors = ThemeColors::current();
    const QColor text = colors.text.resolve(appearance);
    const QColor dim = colors.dim.resolve(appearance);

    paintIcon(painter, p.icon, appearance);
    paintLamps(painter, appearance);

    painter.setPen(text);
    painter.setFont(p.titleFont);
    const QString title = isolatedName(drive().displayName());
    painter.drawText(p.title, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(p.titleFont).elidedText(title, Qt::ElideRight, p.title.width()));
    painter.setPen(dim);
    painter.setFont(p.subtitleFont);
    painter.drawText(p.subtitle, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(p.subtitleFont)
                         .elidedText(drive().cardSubtitle(liveSpace()), Qt::ElideRight, p.subtitle.width()));

    paintUsageBar(painter, appearance);
    painter.setFont(usageFont());
    // The scale is below 1 only when the text without decimals was still too wide.
    if (p.usage.scale < 1) {
        // Shrunk as a whole, about the centre of its line.
        painter.save();
        const QPointF centre = p.usageText.center();
        painter.translate(centre);
        painter.scale(p.usage.scale, p.usage.scale);
        const QSizeF size(p.usageText.width() / p.usage.scale, p.usageText.height());
        painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                         Qt::AlignCenter | Qt::TextSingleLine, p.usage.text);
        painter.restore();
    } else {
        painter.drawText(p.usageText, Qt::AlignCenter | Qt::TextSingleLine, p.usage.text);
    }

    // Set by partsFor only at zooms that show the status.
    if (p.status)
        WrappedText::paint(painter, *p.status, keepCountsWithWords(statusLine()), statusFont(), dim, statusMaxLines,
                           Qt::AlignHCenter);
}
