/*
 * Draws one drive as a clickable row: icon, name, a size and a chevron that appears under the
 * pointer. The drive and the value are set at construction, while the connected state is cached
 * and renewed through refreshOnline(). Entering and leaving move an animated hover value, and each
 * change it reports repaints the row. A click ends in open(), which hands the drive's id to the
 * application state as the new selection.
 */
#include "ui/insights/DriveLinkRow.h"

#include "catalog/IsolatedName.h"
#include "catalog/SidebarItem.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace {

// sizeHint() adds up the same distances that paintEvent() lays out with, so a new element or gap
// has to go into both.
constexpr qreal linkPadX = 6;
constexpr qreal linkPadY = 4;
constexpr qreal linkGap = 8;
constexpr qreal linkMinSpacer = 12;
constexpr qreal linkChevronSize = 9;
constexpr qreal linkHighlightRadius = 5;
constexpr qreal linkHighlightOpacity = 0.09;

QFont linkNameFont()
{
    return Theme::font(DriveLinkRow::textSize);
}

QFont linkValueFont()
{
    return Theme::font(DriveLinkRow::textSize, QFont::Normal, Theme::Digits::equal);
}

} // namespace

DriveLinkRow::DriveLinkRow(AppState& state, Drive drive, int64_t value, QWidget* parent)
        : QAbstractButton(parent), m_state(state), m_drive(std::move(drive)), m_value(value)
{
    // Qt wraps rich text in tool tips, and the conversion escapes characters in the translation
    // that would otherwise read as markup.
    setToolTip(Qt::convertFromPlainText(tr("Open this drive")));
    setAccessibleName(shownName());
    setAccessibleDescription(SizeFormat::short_(m_value, 2));
    // Clicking the row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_online = m_state.isConnected(m_drive);
    // update() is overloaded; qOverload picks the one without arguments, which repaints the whole
    // row.
    connect(&m_hover, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &DriveLinkRow::open);
}

QString DriveLinkRow::shownName() const
{
    return isolatedName(m_drive.displayName());
}

// Painting uses the cached flag and doesn't ask the state, so a drive that connects or disconnects
// shows only after this runs. An unchanged answer costs no repaint.
void DriveLinkRow::refreshOnline()
{
    const bool online = m_state.isConnected(m_drive);
    if (online != m_online) {
        m_online = online;
        update();
    }
}

QSize DriveLinkRow::sizeHint() const
{
    const qreal line = std::max(iconHeight, std::ceil(QFontMetricsF(linkNameFont()).height()));
    // The fixed parts come to 49 besides the icon: 6 + 8 + 12 + 8 + 9 + 6. The chevron's room is
    // counted even while it is hidden, so hovering shifts nothing.
    const qreal width = linkPadX + iconWidth + linkGap + QFontMetricsF(linkNameFont()).horizontalAdvance(shownName()) +
        linkMinSpacer + QFontMetricsF(linkValueFont()).horizontalAdvance(SizeFormat::short_(m_value, 2)) + linkGap +
        linkChevronSize + linkPadX;
    return {int(std::ceil(width)), int(line + 2 * linkPadY)};
}

QSize DriveLinkRow::minimumSizeHint() const
{
    // Counts only the icon and the side padding, so a layout may make the row narrower than its
    // text; the name is then elided.
    return {int(linkPadX * 2 + iconWidth), sizeHint().height()};
}

void DriveLinkRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // 1 is the full highlight: paintEvent() scales the opacity of both the tint and the chevron by
    // this value.
    m_hover.moveTo(1, Theme::ease());
}

void DriveLinkRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover.moveTo(0, Theme::ease());
}

void DriveLinkRow::open()
{
    // Selecting the drive replaces the page, this row with it: nothing of it is touched after.
    AppState& state = m_state;
    const int64_t id = m_drive.id;
    state.setSelection(SidebarItem::drive(id));
}

void DriveLinkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colours = ThemeColors::current();
    const QRectF whole(rect());
    const qreal hover = m_hover.value();
    if (hover > 0) {
        QColor tint = primaryColour(appearance);
        // Halfway through the animation the tint's opacity is 0.09 * 0.5 = 0.045.
        tint.setAlphaF(float(linkHighlightOpacity * hover));
        painter.fillPath(continuousRoundedRect(whole, linkHighlightRadius), tint);
    }
    const QRectF content = whole.adjusted(linkPadX, linkPadY, -linkPadX, -linkPadY);
    const qreal midY = content.center().y();

    const QRectF iconBox(content.left(), midY - iconHeight / 2, iconWidth, iconHeight);
    // The icon is a square centred on its box; the box, not the square, decides where the name
    // starts.
    const QRectF iconFrame(iconBox.center().x() - iconSize / 2, midY - iconSize / 2, iconSize, iconSize);
    DriveIcon::paint(
        painter, iconFrame, m_drive.kind, m_drive.iconStyle,
        Palette::color(m_drive.color ? std::optional(QString::fromStdString(*m_drive.color)) : std::nullopt), m_online,
        palette());

    const QColor dim = colours.dim.resolve(this);
    QColor chevron = dim;
    // Scales the colour's own alpha instead of replacing it, so a translucent theme colour never
    // ends up stronger than the theme gives it.
    chevron.setAlphaF(float(chevron.alphaF() * hover));
    // Needed even when no chevron is drawn, since the value is placed from its left edge.
    const QRectF chevronBox(content.right() - linkChevronSize, midY - linkChevronSize / 2, linkChevronSize,
                            linkChevronSize);
    if (hover > 0)
        Glyphs::paint(painter, chevronBox, QStringLiteral("chevron.right"), chevron, QFont::DemiBold);

    const QString valueText = SizeFormat::short_(m_value, 2);
    const QFont vFont = linkValueFont();
    const qreal valueWidth = QFontMetricsF(vFont).horizontalAdvance(valueText);
    const qreal valueRight = chevronBox.left() - linkGap;
    painter.setFont(vFont);
    painter.setPen(dim);
    // The extra unit of width leaves slack for rounding, so the measured text isn't cut off.
    painter.drawText(QRectF(valueRight - valueWidth, content.top(), valueWidth + 1, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, valueText);

    const qreal nameLeft = iconBox.right() + linkGap;
    // In a row 200 wide the chevron starts at 185 and the value ends at 177; a value 50 wide
    // leaves the name up to 115. In a very narrow row the difference goes negative, hence the
    // floor of 0.
    const qreal nameWidth = std::max<qreal>(0, valueRight - valueWidth - linkMinSpacer - nameLeft);
    const QFont nFont = linkNameFont();
    painter.setFont(nFont);
    painter.setPen(colours.text.resolve(this));
    painter.drawText(QRectF(nameLeft, content.top(), nameWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nFont).elidedText(shownName(), Qt::ElideRight, nameWidth));
}
