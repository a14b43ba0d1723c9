/*
 * Sizes, places and paints the row by hand, without a Qt layout. One geometry pass, partsFor,
 * feeds the height, the button placement and the painting, so the three agree for a given width. A
 * new volume or a new size places the buttons again, while painting works the geometry out afresh
 * each time. A click passes a copy of the volume to the handler that was set, after which the row
 * may already be gone.
 */
#include "ui/window/UnarchivedRow.h"

#include "catalog/Drive.h"
#include "catalog/IsolatedName.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"
#include "ui/kit/WrappedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

UnarchivedRow::UnarchivedRow(const MountedVolume& volume, QWidget* parent)
        : QWidget(parent), m_volume(volume), m_nameFont(Theme::font(13, QFont::DemiBold)),
          m_subtitleFont(Theme::font(11))
{
    // The texts wrap, so the height depends on the width; the policy states the same as
    // hasHeightForWidth().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_ignore = new TechButton(tr("Ignore"), false, this);
    m_add = new TechButton(tr("Add & Scan"), true, this);
    // The handlers are read at the click, so one set or replaced later needs no new connection.
    connect(m_ignore, &QAbstractButton::clicked, this, [this] { hand(m_onIgnore); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { hand(m_onAdd); });
    setAccessibleName(QString::fromStdString(volume.name));
    // Has to come after both buttons exist, because partsFor reads their size hints.
    place();
}

void UnarchivedRow::setVolume(const MountedVolume& volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    setAccessibleName(QString::fromStdString(volume.name));
    // Another name may wrap onto more lines and change the height, so the parent layout must ask
    // again. If the size then stays the same no resize event follows, hence the direct call of
    // place().
    updateGeometry();
    place();
    update();
}

QString UnarchivedRow::subtitle(const MountedVolume& volume)
{
    QString type;
    if (const std::optional<QString> card = volume.suggestedIcon.cardLabel())
        type = *card;
    else if (volume.detectedKind)
        type = *volume.detectedKind == DriveKind::ssd ? QStringLiteral("SSD") : QStringLiteral("HDD");
    else
        type = tr("drive");
    QString text = Drive::subtitle(volume.capacity, type, volume.manufacturer);
    if (!volume.filesystem.empty())
        text += QStringLiteral(" · ") + QString::fromStdString(volume.filesystem);
    return text;
}

void UnarchivedRow::hand(const std::function<void(const MountedVolume&)>& handler)
{
    // Copies of the volume and the handler: the handler may run modal questions whose event loop
    // deletes this row.
    const std::function<void(const MountedVolume&)> act = handler;
    const MountedVolume volume = m_volume;
    // Without a handler the click does nothing; calling an empty std::function would throw. Once
    // the handler has run, no member may be touched.
    if (act)
        act(volume);
}

// The buttons take their size hints at the right, the icon its fixed size at the left, and the
// texts wrap in what remains. With buttons 70 and 100 wide in a width of 600, the texts run from
// 62 to 384 and get 322.
UnarchivedRow::Parts UnarchivedRow::partsFor(qreal width) const
{
    Parts p;
    const QSize ignore = m_ignore->sizeHint();
    const QSize add = m_add->sizeHint();
    const qreal textLeft = padding + iconSize + spacing;
    // The flexible space between the texts and the buttons takes at least nothing.
    const qreal textRight = width - padding - add.width() - spacing - ignore.width() - spacing - spacing;
    // A row narrower than its fixed parts would give a negative width, so the texts keep at least
    // 1.
    const qreal textW = std::max(textRight - textLeft, 1.0);
    const qreal nameH = WrappedText::height(isolatedName(m_volume.name), m_nameFont, textW, 0);
    const qreal subtitleH = WrappedText::height(subtitle(m_volume), m_subtitleFont, textW, 0);
    const qreal textH = nameH + 2 + subtitleH;
    // The tallest part sets the content height, and the others are centred on its middle: with the
    // icon tallest at 40, the middle lies at 10 + 20 = 30.
    const qreal contentH = std::max({iconSize, textH, qreal(ignore.height()), qreal(add.height())});
    const qreal middle = padding + contentH / 2;
    p.icon = QRectF(padding, middle - iconSize / 2, iconSize, iconSize);
    p.name = QRectF(textLeft, middle - textH / 2, textW, nameH);
    p.subtitle = QRectF(textLeft, p.name.bottom() + 2, textW, subtitleH);
    p.add = QRectF(width - padding - add.width(), middle - add.height() / 2, add.width(), add.height());
    p.ignore =
        QRectF(p.add.left() - spacing - ignore.width(), middle - ignore.height() / 2, ignore.width(), ignore.height());
    return p;
}

int UnarchivedRow::heightForWidth(int width) const
{
    const Parts p = partsFor(width);
    // The bottoms include the top padding, so it comes off before both paddings are added: an icon
    // ending at 50 gives 40 of content and a row of 60.
    const qreal content = std::max({p.icon.bottom(), p.subtitle.bottom(), p.ignore.bottom(), p.add.bottom()}) - padding;
    return int(std::ceil(content + 2 * padding));
}

QSize UnarchivedRow::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

QSize UnarchivedRow::minimumSizeHint() const
{
    // Paddings, icon and the four gaps take 108 beside the buttons, so partsFor finds exactly 60
    // left for the texts at this width.
    const int width = int(std::ceil(2 * padding + iconSize + 4 * spacing + m_ignore->sizeHint().width() +
                                    m_add->sizeHint().width() + 60));
    return QSize(width, heightForWidth(width));
}

void UnarchivedRow::place()
{
    const Parts p = partsFor(width());
    // toAlignedRect rounds outwards to whole pixels, so a button does not get less than its size
    // hint.
    m_ignore->setGeometry(p.ignore.toAlignedRect());
    m_add->setGeometry(p.add.toAlignedRect());
}

void UnarchivedRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void UnarchivedRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are resolved from the palette while painting, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange)
        update();
}

void UnarchivedRow::paintEvent(QPaintEvent*)
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const Parts p = partsFor(width());
    QPainter painter(this);
    paintPanelBackground(painter, QRectF(rect()), false, appearance);
    // The icon has to be drawn as some kind, so an undetected one passes as an SSD here; the
    // subtitle makes no such claim.
    const DriveKind kind = m_volume.detectedKind.value_or(DriveKind::ssd);
    DriveIcon::paint(painter, p.icon, kind, m_volume.suggestedIcon, std::nullopt, true, palette());
    WrappedText::paintFromTop(painter, p.name, isolatedName(m_volume.name), m_nameFont,
                              ThemeColors::current().text.resolve(appearance), 0, Qt::AlignLeft);
    WrappedText::paintFromTop(painter, p.subtitle, subtitle(m_volume), m_subtitleFont,
                              ThemeColors::current().dim.resolve(appearance), 0, Qt::AlignLeft);
}
