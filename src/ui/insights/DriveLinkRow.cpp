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

#include <cmath>

namespace {

constexpr qreal padX = 6;
constexpr qreal padY = 4;
constexpr qreal gap = 8;
constexpr qreal minSpacer = 12;
constexpr qreal chevronSize = 9;
constexpr qreal highlightRadius = 5;
constexpr qreal highlightOpacity = 0.09;

QFont nameFont()
{
    return Theme::font(DriveLinkRow::textSize);
}

QFont valueFont()
{
    return Theme::font(DriveLinkRow::textSize, QFont::Normal, Theme::Digits::equal);
}

} // namespace

DriveLinkRow::DriveLinkRow(AppState& state, Drive drive, int64_t value, QWidget* parent)
        : QAbstractButton(parent), m_state(state), m_drive(std::move(drive)), m_value(value)
{
    setToolTip(Qt::convertFromPlainText(tr("Open this drive")));
    setAccessibleName(shownName());
    setAccessibleDescription(SizeFormat::short_(m_value, 2));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_online = m_state.isConnected(m_drive);
    connect(&m_hover, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &DriveLinkRow::open);
}

QString DriveLinkRow::shownName() const
{
    return isolatedName(m_drive.displayName());
}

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
    const qreal line = std::max(iconHeight, std::ceil(QFontMetricsF(nameFont()).height()));
    const qreal width = padX + iconWidth + gap + QFontMetricsF(nameFont()).horizontalAdvance(shownName()) + minSpacer +
        QFontMetricsF(valueFont()).horizontalAdvance(SizeFormat::short_(m_value, 2)) + gap + chevronSize + padX;
    return {int(std::ceil(width)), int(line + 2 * padY)};
}

QSize DriveLinkRow::minimumSizeHint() const
{
    return {int(padX * 2 + iconWidth), sizeHint().height()};
}

void DriveLinkRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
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
        tint.setAlphaF(float(highlightOpacity * hover));
        painter.fillPath(continuousRoundedRect(whole, highlightRadius), tint);
    }
    const QRectF content = whole.adjusted(padX, padY, -padX, -padY);
    const qreal midY = content.center().y();

    const QRectF iconBox(content.left(), midY - iconHeight / 2, iconWidth, iconHeight);
    const QRectF iconFrame(iconBox.center().x() - iconSize / 2, midY - iconSize / 2, iconSize, iconSize);
    DriveIcon::paint(
        painter, iconFrame, m_drive.kind, m_drive.iconStyle,
        Palette::color(m_drive.color ? std::optional(QString::fromStdString(*m_drive.color)) : std::nullopt), m_online,
        palette());

    const QColor dim = colours.dim.resolve(this);
    QColor chevron = dim;
    chevron.setAlphaF(float(chevron.alphaF() * hover));
    const QRectF chevronBox(content.right() - chevronSize, midY - chevronSize / 2, chevronSize, chevronSize);
    if (hover > 0)
        Glyphs::paint(painter, chevronBox, QStringLiteral("chevron.right"), chevron, QFont::DemiBold);

    const QString valueText = SizeFormat::short_(m_value, 2);
    const QFont vFont = valueFont();
    const qreal valueWidth = QFontMetricsF(vFont).horizontalAdvance(valueText);
    const qreal valueRight = chevronBox.left() - gap;
    painter.setFont(vFont);
    painter.setPen(dim);
    painter.drawText(QRectF(valueRight - valueWidth, content.top(), valueWidth + 1, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, valueText);

    const qreal nameLeft = iconBox.right() + gap;
    const qreal nameWidth = std::max<qreal>(0, valueRight - valueWidth - minSpacer - nameLeft);
    const QFont nFont = nameFont();
    painter.setFont(nFont);
    painter.setPen(colours.text.resolve(this));
    painter.drawText(QRectF(nameLeft, content.top(), nameWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nFont).elidedText(shownName(), Qt::ElideRight, nameWidth));
}
