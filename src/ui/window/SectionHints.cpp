#include "ui/window/SectionHints.h"

#include "catalog/CountForm.h"
#include "core/AppState.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal hintRadius = 12;
constexpr qreal hintPadX = 12;
constexpr qreal iconGap = 2;
constexpr qreal itemGap = 10;

} // namespace

// --- EmptySectionHint ---

EmptySectionHint::EmptySectionHint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptySectionHint"));
    // Clicks and moves go to the widget beneath, as if the hint were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EmptySectionHint::setMainSection(bool main)
{
    if (main == m_main)
        return;
    m_main = main;
    update();
}

QString EmptySectionHint::groupText()
{
    return tr("Drag drives here");
}

QString EmptySectionHint::mainText()
{
    return tr("Drag drives here to remove them from their group");
}

QString EmptySectionHint::text() const
{
    return m_main ? mainText() : groupText();
}

void EmptySectionHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colours = ThemeColors::current();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, colours.panel.resolve(this));
    painter.setFont(Theme::font(11));
    painter.setPen(colours.dim.resolve(this));
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
}

// --- CollapsedHint ---

CollapsedHint::CollapsedHint(AppState& state, QWidget* parent)
        : QWidget(parent), m_state(state), m_tile(new TileState(this))
{
    setObjectName(QStringLiteral("collapsedHint"));
    setToolTip(tr("Show drives"));
    setAccessibleName(tr("Show drives"));
    setCursor(Qt::ArrowCursor);
    // The tile state holds the hover look, so a change in it has to trigger the repaint here.
    connect(m_tile, &TileState::changed, this, qOverload<>(&QWidget::update));
    // Connected drives glow.
    connect(&state, &AppState::mountedChanged, this, [this] {
        // A hidden hint can skip this: it reads the connected state afresh when it is next
        // painted.
        if (isVisible())
            update();
    });
}

void CollapsedHint::setDrives(std::vector<Drive> drives)
{
    m_drives = std::move(drives);
    update();
}

std::vector<int64_t> CollapsedHint::iconDrives() const
{
    std::vector<int64_t> ids;
    // Stops at the shorter of the two, so with three drives there are three ids and with eleven
    // there are eight.
    for (size_t i = 0; i < m_drives.size() && i < size_t(iconLimit); ++i)
        ids.push_back(m_drives[i].id);
    return ids;
}

QString CollapsedHint::countText() const
{
    const int count = int(m_drives.size());
    return countedText("CollapsedHint", count, "%1 drive", "%1 drives");
}

QString CollapsedHint::moreText() const
{
    // Eleven drives give "+3"; eight or fewer give an empty text, which the painting leaves out.
    const int rest = int(m_drives.size()) - iconLimit;
    return rest > 0 ? QStringLiteral("+") + QString::number(rest) : QString();
}

bool CollapsedHint::hovered() const
{
    return m_tile->hover();
}

QMargins CollapsedHint::tileMargins()
{
    // Rounded up, because widget margins are whole pixels and rounding down would cut the edge of
    // the shadow: 3.2 becomes 4.
    const QMarginsF m = Tile::margins();
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                    int(std::ceil(m.bottom())));
}

QSize CollapsedHint::sizeHint() const
{
    const QMargins m = tileMargins();
    // The tile is 26 + 12 = 38 high, and the margins are added outside it; tileRect() takes the
    // same margins off again.
    return QSize(200 + m.left() + m.right(), tileHeight + m.top() + m.bottom());
}

QRectF CollapsedHint::tileRect() const
{
    return QRectF(rect().marginsRemoved(tileMargins()));
}

void CollapsedHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const Tile::Look look = m_tile->look(appearance);
    const QRectF area = tileRect();
    Tile::paintBackground(painter, area, hintRadius, look);

    qreal x = area.left() + hintPadX;
    const qreal middle = area.center().y();
    const std::vector<int64_t> shown = iconDrives();
    // The ids are the first of m_drives in the same order, so index i names the same drive in both
    // lists.
    for (size_t i = 0; i < shown.size(); ++i) {
        const Drive& drive = m_drives[i];
        const QRectF frame(x, middle - iconFrame / 2, iconFrame, iconFrame);
        // The 24 icon is centred in its 26 frame, leaving 1 on each side.
        const QRectF icon(frame.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
        const std::optional<QColor> tint =
            Palette::color(drive.color ? std::optional(QString::fromStdString(*drive.color)) : std::nullopt);
        DriveIcon::paint(painter, icon, drive.kind, drive.iconStyle, tint, m_state.isConnected(drive), palette());
        // The gap goes between icons only. Three drives take 3 × 26 + 2 × 2 = 82, so after the
        // padding of 12 and the item gap of 10 the count starts 104 from the tile's left edge.
        x += iconFrame + (i + 1 < shown.size() ? iconGap : 0);
    }
    if (!shown.empty())
        x += itemGap;

    const QColor dim = ThemeColors::current().dim.resolve(this);
    painter.setPen(dim);
    const QFont countFont = Theme::font(11.5);
    painter.setFont(countFont);
    const QString count = countText();
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    // One extra pixel of width gives the text some slack, as drawText clips to its rectangle.
    painter.drawText(QRectF(x, area.top(), countWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
    x += countWidth + itemGap;
    if (const QString more = moreText(); !more.isEmpty()) {
        const QFont moreFont = Theme::font(11.5, QFont::Medium);
        painter.setFont(moreFont);
        painter.drawText(QRectF(x, area.top(), QFontMetricsF(moreFont).horizontalAdvance(more) + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, more);
    }
    // The border is painted last so that it lies over the background and the content.
    Tile::paintBorder(painter, area, hintRadius, look);
}

void CollapsedHint::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_tile->setHover(true);
}

void CollapsedHint::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_tile->setHover(false);
}

void CollapsedHint::mousePressEvent(QMouseEvent* event)
{
    // Assigned on each press, so pressing another button while the left one is held cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CollapsedHint::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must be inside the widget too: dragging off it before letting go does not expand
    // the section.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Expanding rebuilds the section: nothing of this hint is touched afterwards.
    if (click && m_expand) {
        // The callback may destroy this hint and m_expand with it; the local copy keeps the
        // running function alive until it returns.
        const std::function<void()> expand = m_expand;
        expand();
    }
}
