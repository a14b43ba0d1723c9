/*
 * Paints the shadows beneath drive tiles, the message for an empty archive and a one-line summary,
 * and keeps a column of rows for volumes outside the archive. The tile block listens to its tiles'
 * shadow signals and draws the shadows on its own surface, which Qt paints before the child
 * widgets. The empty state takes both its height and its drawing from one layout function, so the
 * two agree. The column matches incoming volumes to existing rows by UUID and refills its layout
 * only when the list of rows has changed.
 */
#include "ui/window/OverviewParts.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"
#include "ui/kit/WrappedText.h"
#include "ui/window/DriveControlsBinder.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/UnarchivedRow.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// What a tile's shadow may touch around its view, with a pixel for antialiasing.
QMargins shadowArea()
{
    // toMargins rounds to the nearest whole number, so 7.4 becomes 7; the added pixel makes up for
    // that loss as well.
    return DriveTileView::shadowMargins().toMargins() + QMargins(1, 1, 1, 1);
}

} // namespace

// --- TileBlock ---

TileBlock::TileBlock(QWidget* parent) : QWidget(parent)
{
}

QMargins TileBlock::reach()
{
    // Each side is rounded up, so that whole pixels never fall short of a fractional shadow: 7.2
    // gives 8.
    const QMarginsF m = DriveTileView::shadowMargins();
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                    int(std::ceil(m.bottom())));
}

void TileBlock::adopt(QWidget* tile)
{
    // The cast gives null for a null pointer or another kind of widget, and neither is followed.
    auto* view = qobject_cast<DriveTileView*>(tile);
    if (!view)
        return;
    // Drops every connection of this signal, whoever the receiver is. A tile adopted twice, or
    // taken over from another block, therefore ends up with one listener.
    disconnect(view, &DriveTileView::shadowChanged, nullptr, nullptr);
    // The parent is checked when the signal arrives, because a tile may be adopted before it
    // becomes a child and may move away later. Only while it is a child is its geometry in this
    // block's coordinates.
    connect(view, &DriveTileView::shadowChanged, this, [this, view] {
        if (view->parentWidget() == this)
            update(view->geometry().marginsAdded(shadowArea()));
    });
}

void TileBlock::paintEvent(QPaintEvent* event)
{
    const QMargins reach = shadowArea();
    QPainter painter(this);
    for (QObject* child : children()) {
        // The repaint test uses the tile's area grown by the shadow: a tile outside the damaged
        // rectangle can still cast a shadow into it.
        auto* view = qobject_cast<DriveTileView*>(child);
        if (!view || !view->isVisible() || !event->rect().intersects(view->geometry().marginsAdded(reach)))
            continue;
        // A dimmed (dragged) view is see-through, and its shadow is made for an opaque tile.
        if (view->graphicsEffect())
            continue;
        // The shadow is drawn relative to the tile's own corner. Without the save and restore,
        // each tile's offset would be added to those before it.
        painter.save();
        painter.translate(view->pos());
        view->paintShadow(painter);
        painter.restore();
    }
}

// --- OverviewEmptyState ---

namespace {

constexpr qreal emptyTop = 40;
constexpr qreal emptySymbolSize = 44;

const QFont& emptyTitleFont()
{
    static const QFont font = Theme::font(17, QFont::DemiBold);
    return font;
}

const QFont& emptyTextFont()
{
    static const QFont font = Theme::font(13);
    return font;
}

} // namespace

OverviewEmptyState::OverviewEmptyState(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    setAccessibleName(title());
    setAccessibleDescription(description());
}

QString OverviewEmptyState::title()
{
    return tr("No drives in your archive yet");
}

QString OverviewEmptyState::description()
{
    return tr("Plug in an external drive and Cairnkeeper will ask whether to add it. Drives that are already "
              "connected are listed above.");
}

// Stacks the three parts downwards with a running y: the symbol spans 40 to 84, and the title
// starts at 98. The text column is at most 420 wide and centred, so at a width of 600 it starts at
// 90.
OverviewEmptyState::Parts OverviewEmptyState::partsFor(int width) const
{
    Parts p;
    const qreal textWidth = std::min<qreal>(width, 420);
    const qreal left = (width - textWidth) / 2;
    qreal y = emptyTop;
    p.symbol = QRectF((width - emptySymbolSize) / 2, y, emptySymbolSize, emptySymbolSize);
    y = p.symbol.bottom() + 14;
    p.title = QRectF(left, y, textWidth, QFontMetricsF(emptyTitleFont()).height());
    y = p.title.bottom() + 6;
    // paintEvent passes the same font and the same 6 to WrappedText; a change to one call must be
    // made in the other, or the text would no longer fit the measured height.
    const qreal textHeight = WrappedText::height(description(), emptyTextFont(), textWidth, 6);
    p.description = QRectF(left, y, textWidth, textHeight);
    p.height = int(std::ceil(p.description.bottom()));
    return p;
}

int OverviewEmptyState::heightForWidth(int width) const
{
    return partsFor(width).height;
}

QSize OverviewEmptyState::sizeHint() const
{
    // 420 is the width at which the text column stops growing.
    return {420, heightForWidth(420)};
}

void OverviewEmptyState::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colors = ThemeColors::current();
    const Parts p = partsFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Glyphs::paint(painter, p.symbol, QStringLiteral("externaldrive.badge.plus"), colors.dim.resolve(appearance));
    painter.setPen(colors.text.resolve(appearance));
    painter.setFont(emptyTitleFont());
    painter.drawText(p.title, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(emptyTitleFont()).elidedText(title(), Qt::ElideRight, p.title.width()));
    WrappedText::paint(painter, p.description, description(), emptyTextFont(), colors.dim.resolve(appearance), 6,
                       Qt::AlignHCenter);
}

// --- SummaryLine ---

namespace {

constexpr int summaryPadV = 9;
constexpr int summaryPadH = 16;
constexpr qreal smallestSummaryScale = 0.8;

const QFont& summaryFont()
{
    static const QFont font = Theme::font(12.5, QFont::Medium, Theme::Digits::equal);
    return font;
}

} // namespace

SummaryLine::SummaryLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SummaryLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

// With a width of 232 the room is 200. Text 220 wide is drawn at 200 / 220, about 0.91; text 300
// wide would need 0.67, so it stays at 0.8 and is cut when painted. Empty text has no advance and
// returns 1, which also avoids dividing by zero.
qreal SummaryLine::textScale() const
{
    const qreal room = width() - 2 * summaryPadH;
    const qreal advance = QFontMetricsF(summaryFont()).horizontalAdvance(m_text);
    if (advance <= room || advance <= 0)
        return 1;
    return std::max(room / advance, smallestSummaryScale);
}

QSize SummaryLine::sizeHint() const
{
    const int line = int(std::ceil(QFontMetricsF(summaryFont()).height()));
    return {int(std::ceil(QFontMetricsF(summaryFont()).horizontalAdvance(m_text))) + 2 * summaryPadH,
            line + 2 * summaryPadV};
}

QSize SummaryLine::minimumSizeHint() const
{
    // A least width of 0 lets a layout make the line narrower than its text, which is when
    // shrinking and cutting apply.
    return {0, sizeHint().height()};
}

void SummaryLine::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    paintBarBackground(painter, QRectF(rect()), appearance);
    painter.setPen(ThemeColors::current().dim.resolve(appearance));
    const qreal scale = textScale();
    const QRectF area = QRectF(rect()).adjusted(summaryPadH, summaryPadV, -summaryPadH, -summaryPadV);
    painter.setFont(summaryFont());
    // Shrunk as a whole about the line's centre, then cut when even that does not fit.
    painter.translate(area.center());
    painter.scale(scale, scale);
    // The width is divided by the scale because the painter multiplies it again: an area 200 wide
    // at 0.8 gives 250 units to fit the text into. The text is centred on the origin, so the
    // height needs no such correction.
    const QRectF shrunk(-area.width() / scale / 2, -area.height() / 2, area.width() / scale, area.height());
    painter.drawText(shrunk, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(summaryFont()).elidedText(m_text, Qt::ElideRight, shrunk.width()));
}

// --- UnarchivedBlock ---

UnarchivedBlock::UnarchivedBlock(AppState& state, QWidget* parent)
        : QWidget(parent), m_state(state), m_column(new QVBoxLayout(this)),
          m_header(new SectionHeader(tr("Connected, not in your archive")))
{
    setObjectName(QStringLiteral("unarchived"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(m_header);
}

std::vector<UnarchivedRow*> UnarchivedBlock::rows() const
{
    return m_rows;
}

void UnarchivedBlock::setVolumes(const std::vector<MountedVolume>& volumes)
{
    // Rows found again are taken out of this map as they are placed, so what is left at the end
    // are the rows whose volume has gone.
    std::map<std::string, UnarchivedRow*> kept;
    for (UnarchivedRow* row : m_rows)
        kept[row->volume().uuid] = row;
    std::vector<UnarchivedRow*> next;
    for (const MountedVolume& volume : volumes) {
        if (const auto it = kept.find(volume.uuid); it != kept.end()) {
            it->second->setVolume(volume);
            next.push_back(it->second);
            kept.erase(it);
        } else {
            auto* row = new UnarchivedRow(volume, this);
            // Only a new row is connected; a kept row has been through this when it was made.
            connectUnarchivedRow(m_state, *row);
            next.push_back(row);
        }
    }
    // A row's "Add & Scan" may still be on the stack (its questions run their own loops).
    for (auto& [uuid, row] : kept) {
        m_column->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // The same rows in the same order need no new layout. A dropped or added row makes the lists
    // differ, so this cannot skip such a change.
    if (next == m_rows)
        return;
    // addWidget appends, so a new order needs all rows taken out first. The old list still names
    // the dropped rows; their pointers are valid here because deleteLater has not yet destroyed
    // them.
    for (UnarchivedRow* row : m_rows)
        m_column->removeWidget(row);
    for (UnarchivedRow* row : next) {
        m_column->addWidget(row);
        row->show();
    }
    m_rows = std::move(next);
}

int UnarchivedBlock::heightForWidth(int width) const
{
    return m_column->totalHeightForWidth(width);
}
