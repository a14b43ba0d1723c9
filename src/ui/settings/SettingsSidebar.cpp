/*
 * Keeps each pane as a plain list item and leaves the look to a delegate. addPane stores title,
 * symbol name and tint under item roles; paint() reads them back and draws highlight, tile, glyph
 * and title in that order. sizeHint() and paint() share the same measures, so a change to the
 * row's height or margins has to suit both.
 */
#include "ui/settings/SettingsSidebar.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"

#include <QLinearGradient>
#include <QPainter>

SettingsSidebar::SettingsSidebar(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(listWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view doesn't take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new SettingsSidebarDelegate(this));
    setMouseTracking(true);
    setViewportMargins(0, 8, 0, 0);
    // The window's background shows through.
    setAutoFillBackground(false);
    // The viewport is a widget of its own, so switching off only the list's fill would not be
    // enough.
    viewport()->setAutoFillBackground(false);
    setFont(Theme::font(13));
}

void SettingsSidebar::addPane(const QString& title, const QString& symbol, const QColor& tint)
{
    // Giving the list as parent appends the item and hands over its ownership.
    auto* item = new QListWidgetItem(title, this);
    item->setData(SettingsSidebarDelegate::SymbolRole, symbol);
    item->setData(SettingsSidebarDelegate::TintRole, tint);
}

QSize SettingsSidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A row is 26 + 2 * 3 + 4 = 36 high. The last 4 are the 2 that paint() leaves free above and
    // below the highlight, which is thus 32 high with 3 around the tile. An option without a width
    // gets the full 220.
    return {option.rect.width() > 0 ? option.rect.width() : SettingsSidebar::listWidth,
            SettingsSidebar::tileSize + 2 * SettingsSidebar::rowPadding + 4};
}

QColor SettingsSidebarDelegate::selectionFill(const QPalette& palette)
{
    // A palette that matches no appearance counts as light.
    return appearancePalette(bestAppearance(palette).value_or(Appearance::light)).color(QPalette::Highlight);
}

QColor SettingsSidebarDelegate::gradientTop(const QColor& tint)
{
    // For a tint already at full brightness, Qt lowers the saturation instead, so the top still
    // turns paler.
    return tint.lighter(110);
}

void SettingsSidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The view uses one painter for its rows, so pen, brush, font and hints must be put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hover = option.state & QStyle::State_MouseOver;
    const QRectF back = QRectF(option.rect).adjusted(SettingsSidebar::sideMargin, 2, -SettingsSidebar::sideMargin, -2);
    if (selected || hover) {
        // The appearance's own selection grey, not the palette's highlight: a desktop without a
        // colour scheme leaves the style's blue there.
        QColor fill = selectionFill(palette);
        // Selection wins over hover. A row merely hovered gets a faint veil of the text colour,
        // which therefore suits light and dark palettes alike.
        if (!selected) {
            fill = palette.color(QPalette::WindowText);
            fill.setAlphaF(0.055f);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(back, 6, 6);
    }

    const qreal tile = SettingsSidebar::tileSize;
    // For a row of 220 by 36 at the origin, the highlight spans x 10 to 210 and y 2 to 34, and the
    // tile x 16 to 42 and y 5 to 31.
    const QRectF tileRect(back.left() + 6, back.center().y() - tile / 2, tile, tile);
    const QColor tint = index.data(TintRole).value<QColor>();
    QLinearGradient gradient(tileRect.topLeft(), tileRect.bottomLeft());
    gradient.setColorAt(0, gradientTop(tint));
    gradient.setColorAt(1, tint);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(tileRect, 7, 7);
    const qreal glyph = 15;
    Glyphs::paint(*painter, QRectF(tileRect.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  index.data(SymbolRole).toString(), Qt::white, QFont::DemiBold);

    painter->setFont(Theme::font(13));
    painter->setPen(ThemeColors::current().text.resolve(palette));
    // Continuing that example, the text starts at 52 and is 210 - 42 - 16 = 152 wide, so it ends
    // at 204, 6 short of the highlight's edge.
    const QRectF text(tileRect.right() + 10, back.top(), back.right() - tileRect.right() - 16, back.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}
