/*
 * Draws the cards of a statistics page and lays them out in rows. A tile paints its own fill,
 * texts, optional size bar and border, while the grid paints the shadows, which reach outside the
 * tiles. Sizes come from the line heights and gaps defined here: sizeHint adds up the same
 * vertical steps that paintEvent walks through, so a change to one has to be made in the other.
 * The texts are fitted at paint time, so a long text never changes a tile's size.
 */
#include "ui/insights/FigureTile.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/SizeBar.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal tileSymbolSize = 13;
// The 13 wide symbol is centred in this column, leaving 2.5 on each side, and the title starts 18
// + 7 = 25 from the content's left edge.
constexpr qreal tileSymbolColumn = 18;
constexpr qreal tileHeaderSpacing = 7;
constexpr qreal tileLineSpacing = 6;
constexpr qreal tileBarGap = 2;

QFont tileTitleFont()
{
    return Theme::font(12, QFont::Medium);
}

QFont tileValueFont(qreal pixels)
{
    return Theme::font(pixels, QFont::DemiBold, Theme::Digits::equal);
}

QFont tileDetailFont()
{
    return Theme::font(11, QFont::Normal, Theme::Digits::equal);
}

qreal tileLineHeight(const QFont& font)
{
    // Rounded up so that a fractional font height does not clip the line.
    return std::ceil(QFontMetricsF(font).height());
}

qreal tileHeaderHeight()
{
    return std::max(tileSymbolSize, tileLineHeight(tileTitleFont()));
}

} // namespace

FigureTile::FigureTile(Content content, QWidget* parent) : FigureTile(std::move(content), false, parent)
{
}

FigureTile::FigureTile(Content content, bool blank, QWidget* parent)
        : QWidget(parent), m_content(std::move(content)), m_blank(blank)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setMinimumWidth(int(minimumWidth));
    updateLabel();
}

FigureTile* FigureTile::blank(QWidget* parent)
{
    return new FigureTile(Content{}, true, parent);
}

void FigureTile::setContent(Content content)
{
    // The size hint depends on whether there is a fraction, not on its value: going from 0.2 to
    // 0.5 needs a repaint, while gaining or losing the bar needs a new layout as well.
    const bool barChanged = content.fraction.has_value() != m_content.fraction.has_value();
    m_content = std::move(content);
    updateLabel();
    if (barChanged)
        updateGeometry();
    update();
}

void FigureTile::updateLabel()
{
    // A blank tile is a mere spacer, so it has nothing to announce.
    if (m_blank) {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
        return;
    }
    setAccessibleName(m_content.title);
    setAccessibleDescription(m_content.detail.isEmpty() ? m_content.value
                                                        : m_content.value + QStringLiteral(", ") + m_content.detail);
}

FigureTile::FittedValue FigureTile::fitValue(const QString& value, qreal width)
{
    QFont font = tileValueFont(valueSize);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(value);
    if (advance <= width)
        return {font, valueSize, value};
    // The scale follows the overflow down to the floor. With 118 of room, a value 140 wide gives
    // 118 / 140 = 0.84, about 20.2 px; one 200 wide would need 0.59, so it gets 0.7, which is 16.8
    // px, and is cut below.
    const qreal pixels = valueSize * std::max(smallestValueScale, width / advance);
    font = tileValueFont(pixels);
    const QFontMetricsF metrics(font);
    // Measured again at the new size, because text widths need not scale exactly with the font and
    // the floor may have stopped the shrinking early.
    if (metrics.horizontalAdvance(value) <= width)
        return {font, pixels, value};
    return {font, pixels, metrics.elidedText(value, Qt::ElideRight, width)};
}

QSize FigureTile::sizeHint() const
{
    // The value line counts at its full 24 px even when the value is drawn smaller, so the height
    // does not depend on the text.
    qreal h = padding + tileHeaderHeight() + tileLineSpacing + tileLineHeight(tileValueFont(valueSize)) +
        tileLineSpacing + tileLineHeight(tileDetailFont()) + padding;
    if (m_content.fraction)
        h += tileLineSpacing + tileBarGap + SizeBar::height;
    return {int(minimumWidth), int(std::ceil(h))};
}

QSize FigureTile::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout has no reason to squeeze the lines together.
    return sizeHint();
}

void FigureTile::paintEvent(QPaintEvent*)
{
    if (m_blank)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colours = ThemeColors::current();
    const QRectF card(rect());
    const Tile::Look look{.appearance = appearance};
    // The shadow is the row's to paint: it reaches beyond this widget.
    Tile::paintFill(painter, card, radius, look);

    const QColor dim = colours.dim.resolve(this);
    const QColor text = colours.text.resolve(this);
    const QRectF content = card.adjusted(padding, padding, -padding, -padding);
    qreal y = content.top();

    const qreal header = tileHeaderHeight();
    Glyphs::paint(painter,
                  QRectF(content.left() + (tileSymbolColumn - tileSymbolSize) / 2, y + (header - tileSymbolSize) / 2,
                         tileSymbolSize, tileSymbolSize),
                  m_content.symbol, dim, QFont::Medium);
    const QFont title = tileTitleFont();
    const qreal titleLeft = content.left() + tileSymbolColumn + tileHeaderSpacing;
    // Kept at zero or more, as a very narrow tile would otherwise give a negative width.
    const qreal titleWidth = std::max<qreal>(0, content.right() - titleLeft);
    painter.setFont(title);
    painter.setPen(dim);
    painter.drawText(QRectF(titleLeft, y, titleWidth, header), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title).elidedText(m_content.title, Qt::ElideRight, titleWidth));
    y += header + tileLineSpacing;

    // The line keeps the height of the unshrunk font, so the detail lines of neighbouring tiles
    // stay level when one value is shrunk.
    const qreal valueLine = tileLineHeight(tileValueFont(valueSize));
    const FittedValue value = fitValue(m_content.value, content.width());
    painter.setFont(value.font);
    painter.setPen(text);
    painter.drawText(QRectF(content.left(), y, content.width(), valueLine), Qt::AlignLeft | Qt::AlignVCenter,
                     value.text);
    y += valueLine + tileLineSpacing;

    const QFont detail = tileDetailFont();
    const qreal detailLine = tileLineHeight(detail);
    painter.setFont(detail);
    painter.setPen(dim);
    painter.drawText(QRectF(content.left(), y, content.width(), detailLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(detail).elidedText(m_content.detail, Qt::ElideRight, content.width()));
    y += detailLine;

    if (m_content.fraction) {
        y += tileLineSpacing + tileBarGap;
        SizeBar::paint(painter, QRectF(content.left(), y, content.width(), SizeBar::height), *m_content.fraction,
                       appearance);
    }
    // Drawn last, so the border lies over the fill and the contents.
    Tile::paintBorder(painter, card, radius, look);
}

FigureTileGrid::FigureTileGrid(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    // The outer margins are the room the shadows need, rounded up so their edges are not cut off
    // by the grid.
    const QMarginsF m = Tile::margins();
    m_rows->setContentsMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                               int(std::ceil(m.bottom())));
    m_rows->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FigureTileGrid::addRow(const std::vector<FigureTile*>& tiles)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    // Equal stretch and equal hints: the row's width is shared out evenly.
    for (FigureTile* tile : tiles)
        row->addWidget(tile, 1);
    m_rows->addLayout(row);
}

void FigureTileGrid::clear()
{
    // takeAt hands the item over to the caller, and deleting a layout item leaves its widget
    // alive, so each tile is deleted explicitly before its cell. The tiles go at once: pointers
    // obtained earlier from tiles() are invalid afterwards.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* cell = row->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        }
        delete item;
    }
}

std::vector<FigureTile*> FigureTileGrid::tiles() const
{
    std::vector<FigureTile*> found;
    for (int r = 0; r < m_rows->count(); ++r) {
        if (QLayout* row = m_rows->itemAt(r)->layout()) {
            for (int i = 0; i < row->count(); ++i) {
                // Blank tiles are included here; the cast leaves out items that hold no tile.
                if (auto* tile = qobject_cast<FigureTile*>(row->itemAt(i)->widget()))
                    found.push_back(tile);
            }
        }
    }
    return found;
}

void FigureTileGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Tile::Look look{.appearance = appearanceOf(this)};
    for (const FigureTile* tile : tiles()) {
        // The tiles are direct children of the grid, so their geometry is already in its
        // coordinates, and as children they are painted after it, over the shadows. Blank tiles
        // get none, since no card would cover it.
        if (!tile->isBlank() && tile->isVisible())
            Tile::paintShadow(painter, QRectF(tile->geometry()), FigureTile::radius, look);
    }
}
