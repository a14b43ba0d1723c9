/*
 * Lays out and paints the notice card for a newly connected volume and reports clicks on its three
 * buttons through one signal. partsFor() derives the vertical positions for a width from the
 * wrapped title, the fonts and the buttons' size hints; sizing, button placement and painting all
 * go through it, so they agree. The texts are painted by hand, while the buttons are child widgets
 * that place() moves after a resize. The card neither keeps the answer nor closes itself: it emits
 * chosen() and hovered() for its owner to act on.
 */
#include "ui/settings/FlagCard.h"

#include "catalog/IsolatedName.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WrappedText.h"
#include "ui/settings/NoticeCloseButton.h"
#include "ui/window/UnarchivedRow.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal textSpacing = 3;
// Added on top of textSpacing, so the buttons start 3 + 7 = 10 below the subtitle.
constexpr qreal buttonsAbove = 7;
constexpr qreal buttonSpacing = 8;
// Measuring, titleLines() and painting must use the same limit, or the title would run into the
// subtitle or leave a gap.
constexpr int titleMaxLines = 2;

} // namespace

FlagCard::FlagCard(const MountedVolume& volume, QWidget* parent)
        : QWidget(parent), m_volume(volume),
          m_title(tr("Add %1 to your archive?").arg(quotedName(volume.name))),
          m_subtitle(UnarchivedRow::subtitle(volume)), m_titleFont(Theme::font(13, QFont::DemiBold)),
          m_subtitleFont(Theme::font(11.5))
{
    setObjectName(QStringLiteral("connectFlagCard"));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_ignore = new TechButton(tr("Ignore"), false, this);
    m_ignore->setObjectName(QStringLiteral("ignore"));
    m_ignore->setToolTip(tr("Never Ask for This Drive"));
    m_add = new TechButton(tr("Add & Scan"), true, this);
    m_add->setObjectName(QStringLiteral("add"));
    m_close = new NoticeCloseButton(tr("Not Now"), this);
    m_close->setObjectName(QStringLiteral("notNow"));
    // The notice never takes the focus by itself; once clicked into, Tab goes round its buttons.
    for (QWidget* button : {static_cast<QWidget*>(m_ignore), static_cast<QWidget*>(m_add),
                            static_cast<QWidget*>(m_close)})
        button->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_ignore, m_add);
    setTabOrder(m_add, m_close);

    connect(m_add, &QAbstractButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::add); });
    connect(m_ignore, &QAbstractButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::ignore); });
    connect(m_close, &QAbstractButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::dismiss); });

    // The texts are painted rather than held in labels, so a screen reader learns them only from
    // here.
    setAccessibleName(m_title);
    setAccessibleDescription(m_subtitle);
    // Needs both text buttons to exist, since partsFor() asks them for their heights. Qt holds
    // back the resize event of a hidden widget until it is shown, so place() is called directly to
    // have the buttons in position before that.
    resize(sizeHint());
    place();
}

// Only left, top and width count here; the height is 0 because it depends on the wrapped title.
// The left edge is 14 + 40 + 12 = 66. The width never drops below 1, so a very narrow card still
// gives the text wrapping a positive width.
QRectF FlagCard::textColumn(qreal width)
{
    const qreal left = padding + iconSize + spacing;
    const qreal right = width - padding - NoticeCloseButton::side - spacing;
    return QRectF(left, padding, std::max(right - left, 1.0), 0);
}

// Works from the top down, each part starting from the bottom of the one before. It reads the
// buttons' size hints, not their geometry, so it can be asked about a width the card doesn't have
// yet.
FlagCard::Parts FlagCard::partsFor(qreal width) const
{
    Parts p;
    const QRectF column = textColumn(width);
    const qreal titleH = WrappedText::height(m_title, m_titleFont, column.width(), titleMaxLines);
    p.title = QRectF(column.left(), column.top(), column.width(), titleH);
    p.subtitle = QRectF(column.left(), p.title.bottom() + textSpacing, column.width(),
                        QFontMetricsF(m_subtitleFont).height());
    p.buttons = QPointF(column.left(), p.subtitle.bottom() + textSpacing + buttonsAbove);
    const qreal buttonsH = std::max(m_ignore->sizeHint().height(), m_add->sizeHint().height());
    // The button row's y already includes the top padding, which is taken off here because both
    // paddings are added below. With a title 32 high and a subtitle 15 high, the buttons start at
    // 14 + 32 + 3 + 15 + 10 = 74; if they are 26 high, the content is 74 + 26 - 14 = 86 and the
    // card 86 + 28 = 114. The icon alone asks for at least 68.
    const qreal content =
        std::max({iconSize, NoticeCloseButton::side, p.buttons.y() + buttonsH - padding});
    p.height = std::min(std::ceil(content + 2 * padding), qreal(maxHeight));
    return p;
}

QSize FlagCard::sizeHint() const
{
    return {cardWidth, heightForWidth(cardWidth)};
}

int FlagCard::heightForWidth(int width) const
{
    return int(partsFor(width).height);
}

QStringList FlagCard::titleLines() const
{
    return WrappedText::lines(m_title, m_titleFont, textColumn(width()).width(), titleMaxLines);
}

void FlagCard::setOpaque(bool opaque)
{
    if (opaque == m_opaque)
        return;
    // Only painting depends on this flag, so a repaint is enough and no layout has to be redone.
    m_opaque = opaque;
    update();
}

void FlagCard::place()
{
    const Parts p = partsFor(width());
    const QSize ignore = m_ignore->sizeHint();
    const QSize add = m_add->sizeHint();
    // The lower button is centred in the row: with heights of 24 and 28 it moves down by 2.
    const qreal rowH = std::max(ignore.height(), add.height());
    const int x = int(std::round(p.buttons.x()));
    m_ignore->setGeometry(x, int(std::round(p.buttons.y() + (rowH - ignore.height()) / 2)), ignore.width(),
                          ignore.height());
    m_add->setGeometry(int(std::round(x + ignore.width() + buttonSpacing)),
                       int(std::round(p.buttons.y() + (rowH - add.height()) / 2)), add.width(), add.height());
    m_close->move(int(width() - padding - NoticeCloseButton::side), int(padding));
}

void FlagCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// The buttons are children of the card, so moving the pointer onto one of them sends the card no
// leave event and the hover lasts.
void FlagCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit hovered(true);
}

void FlagCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit hovered(false);
}

void FlagCard::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colours = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QPainterPath shape = m_opaque ? [&] {
        QPainterPath square;
        square.addRect(area);
        return square;
    }()
                                        : continuousRoundedRect(area, radius);
    painter.fillPath(shape, colours.panel.resolve(appearance));
    if (m_opaque) {
        painter.setPen(QPen(colours.line.resolve(appearance), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards, the 1 px pen covers exactly the outermost pixels; on the edge
        // itself, half of it would fall outside the widget.
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // The glow stays inside the card.
    painter.save();
    painter.setClipPath(shape);
    // A volume whose kind wasn't detected gets the SSD drawing; m_volume itself stays as it is.
    DriveIcon::paint(painter, QRectF(padding, padding, iconSize, iconSize),
                     m_volume.detectedKind.value_or(DriveKind::ssd), m_volume.suggestedIcon, std::nullopt, true,
                     palette());
    painter.restore();

    const Parts p = partsFor(width());
    WrappedText::paintFromTop(painter, p.title, m_title, m_titleFont, colours.text.resolve(appearance), titleMaxLines,
                              Qt::AlignLeft);
    painter.setFont(m_subtitleFont);
    painter.setPen(colours.dim.resolve(appearance));
    // Shortened only for drawing, so subtitle() and the accessible description keep the full text.
    const QString subtitle =
        QFontMetricsF(m_subtitleFont).elidedText(m_subtitle, Qt::ElideRight, p.subtitle.width());
    painter.drawText(p.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, subtitle);
}
