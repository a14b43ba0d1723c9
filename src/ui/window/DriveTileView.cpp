/*
 * Keeps a drive's facts and turns them into repaints, an accessible description and callbacks for
 * a card or a row. A setter that keeps its value drops one it already holds, then redoes just what
 * depends on it: usage figures, layout, lamps or status line. The subclass supplies the geometry
 * through layoutParts() and the area hooks, and paintEvent() paints its parts between the tile's
 * fill and border. Showing and hiding decide whether the view follows the shared blink and minute
 * timers. The mouse handlers tell click, drag and double click apart through m_press, m_dragged
 * and m_afterDoubleClick.
 */
#include "ui/window/DriveTileView.h"

#include "ui/kit/DriveIcon.h"
#include "ui/kit/DriveStatusLine.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/LampBlink.h"
#include "ui/kit/MinuteTicker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/StorageBubble.h"
#include "ui/kit/Tile.h"
#include "ui/kit/UsageBar.h"
#include "ui/window/DriveActions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace {

int renders = 0;

std::optional<QColor> tintOf(const Drive& drive)
{
    return Palette::color(drive.color ? std::optional(QString::fromStdString(*drive.color)) : std::nullopt);
}

} // namespace

DriveTileView::DriveTileView(qreal scale, QWidget* parent)
        : QWidget(parent), m_scale(scale), m_tile(new TileState(this))
{
    // Without tracking, Qt reports moves only while a button is down, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_actions = new DriveActions(true, buttonWidth(), false, this);
    // Hover and selection live in the TileState; its signal repaints the tile here and tells the
    // container, which paints the shadow.
    connect(m_tile, &TileState::changed, this, [this] {
        update();
        emit shadowChanged();
    });
}

DriveTileView::~DriveTileView() = default;

int DriveTileView::iconRenders()
{
    return renders;
}

// Scales from 32 with a floor of 26: at zoom 0.7 the product is 22.4 and 26 is used; the floor
// ends at 0.8125.
qreal DriveTileView::buttonWidth() const
{
    return std::max(32 * m_scale, 26.0);
}

bool DriveTileView::selected() const
{
    return m_tile->selected();
}

bool DriveTileView::hovered() const
{
    return m_tile->hover();
}

void DriveTileView::setDrive(const Drive& drive)
{
    if (drive == m_drive)
        return;
    m_drive = drive;
    // The actions take the record before refigure(), whose layout reads their size hint.
    m_actions->setDrive(drive);
    setAccessibleName(QString::fromStdString(drive.displayName()));
    refigure();
}

void DriveTileView::setLiveSpace(const std::optional<Drive::Space>& live)
{
    if (live == m_live)
        return;
    m_live = live;
    refigure();
}

void DriveTileView::refigure()
{
    // Comes first: the description, the bubble and the usage bar all read m_usage.
    m_usage = m_drive.usage(m_live);
    describe();
    // The bubble is made once, when blocked space first appears, and kept. Its callbacks read
    // m_usage when called, so later figures need no new bubble.
    if (m_usage.blocked > 0 && !m_bubble) {
        m_bubble = new HoverBubble(
            this, UsageBar::bubbleDelay,
            [this] {
                const UsageBar::Values values{m_usage.indexed, m_usage.blocked, m_usage.capacity};
                return UsageBar::hatchFrame(values, usageBarArea());
            },
            [this] { return new StorageBubble(std::nullopt, tr("Blocked space"), m_usage.blocked); });
    }
    relayout();
}

void DriveTileView::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    m_actions->setConnected(connected);
    describe();
    update(lampArea());
    update(statusArea().toAlignedRect());
}

void DriveTileView::setActiveTask(bool active)
{
    if (active == m_activeTask)
        return;
    m_activeTask = active;
    // Before the repaint, as paintLamps() uses the blink's opacity only while the hold is on. When
    // the task ends, the update below paints the lamps steady again, since the blink no longer
    // asks for one.
    followHolds();
    update(lampArea());
}

void DriveTileView::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    m_actions->setScanning(scanning);
}

void DriveTileView::setEjecting(bool ejecting)
{
    m_actions->setEjecting(ejecting);
}

void DriveTileView::setSelected(bool selected)
{
    m_tile->setSelected(selected);
}

void DriveTileView::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    // The buttons get their width first, since the layout asks the actions how large they are;
    // updateGeometry() tells a surrounding layout that the hints may have changed.
    m_actions->setButtonWidth(buttonWidth());
    updateGeometry();
    relayout();
}

void DriveTileView::setActionHandlers(const DriveActionHandlers& handlers)
{
    m_actions->setHandlers(handlers);
}

QString DriveTileView::statusLine() const
{
    // The time is read on each call, so the same facts can give another text later; the minute
    // ticker in followHolds() is there for that.
    return driveStatusLine(m_drive, m_connected, Date::now());
}

QString DriveTileView::shownFacts() const
{
    return m_drive.cardSubtitle(m_live) + QStringLiteral(" · ") +
        Drive::usageText(m_usage.indexed, m_usage.capacity, 2) + QStringLiteral(" · ") + statusLine();
}

void DriveTileView::describe()
{
    // A screen reader hears what the view paints, not only the name.
    const QString facts = shownFacts();
    // This runs at every minute tick too; comparing first avoids setting an unchanged text again.
    if (facts != accessibleDescription())
        setAccessibleDescription(facts);
}

QMarginsF DriveTileView::shadowMargins()
{
    return Tile::margins();
}

void DriveTileView::paintShadow(QPainter& painter) const
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    Tile::paintShadow(painter, QRectF(rect()), tileRadius(), m_tile->look(appearance));
}

void DriveTileView::relayout()
{
    layoutParts();
    update();
}

void DriveTileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

QRect DriveTileView::lampArea() const
{
    // The lamps with their glow.
    const qreal reach = StatusLights::glowReach(lampSize()) + 1;
    // The extra pixel and the rounding outward keep the edge of the glow inside the repaint, so no
    // trace of it stays behind.
    return lampColumn().adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

// Compares what is wanted with what is held, so each hold is taken once and given back once
// however often this is called. A task that starts while the view is hidden takes no blink;
// showEvent() calls again and takes it then.
void DriveTileView::followHolds()
{
    const bool visible = isVisible();
    const bool blink = visible && m_activeTask;
    if (blink != m_holdsBlink) {
        m_holdsBlink = blink;
        LampBlink::shared().hold(this, blink);
        if (blink) {
            m_blinkConnection =
                connect(&LampBlink::shared(), &LampBlink::changed, this, [this] { update(lampArea()); });
        } else {
            disconnect(m_blinkConnection);
        }
    }
    // The relative date of the status line moves on while the view is on screen.
    if (visible != m_holdsTicker) {
        m_holdsTicker = visible;
        MinuteTicker::shared().hold(this, visible);
        if (visible)
            connect(&MinuteTicker::shared(), &MinuteTicker::tick, this,
                    [this] {
                        describe();
                        update(statusArea().toAlignedRect());
                    });
        else
            disconnect(&MinuteTicker::shared(), &MinuteTicker::tick, this, nullptr);
    }
}

void DriveTileView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followHolds();
}

void DriveTileView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followHolds();
    // A tile hidden under the pointer must not come back looking hovered.
    setHover(false);
}

void DriveTileView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
}

// Looks in two places before drawing: the view's own pixmap while its key still matches, then the
// shared cache. The reference is to m_icon, which a later call with another key replaces.
const QPixmap& DriveTileView::iconPixmap(qreal size, Appearance appearance) const
{
    const std::optional<QColor> tint = tintOf(m_drive);
    const qreal ratio = devicePixelRatioF();
    const IconKey key{m_drive.kind, m_drive.iconStyle, tint ? std::optional(tint->rgba()) : std::nullopt, size,
                      ratio,        appearance};
    if (m_iconKey == key)
        return m_icon;
    // Views that look alike share one drawing (pixmaps share their pixels): the cache finds it
    // while it holds it, and each view keeps its own copy however the cache evicts.
    const QString shared =
        QStringLiteral("DriveTileView|%1|%2|%3|%4|%5|%6")
            .arg(m_drive.kind == DriveKind::ssd ? 1 : 0)
            .arg(QString::fromUtf8(m_drive.iconStyle.rawValue().data(), qsizetype(m_drive.iconStyle.rawValue().size())))
            .arg(tint ? QString::number(tint->rgba(), 16) : QString())
            .arg(size, 0, 'g', 17)
            .arg(ratio, 0, 'g', 17)
            .arg(int(appearance));
    QPixmap pixmap;
    if (!QPixmapCache::find(shared, &pixmap)) {
        // Rounded up so that no edge is cut off: size 39.6 at ratio 1 takes 40 pixels, and 44 at
        // 1.25 takes 55.
        const int edge = int(std::ceil(size * ratio));
        pixmap = QPixmap(edge, edge);
        // Set before painting, so the painter works in logical units and the icon fills size ×
        // size at any ratio.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DriveIcon::paint(painter, QRectF(0, 0, size, size), m_drive.kind, m_drive.iconStyle, tint, false, palette());
        // The painter has to finish before the pixmap is copied into the cache.
        painter.end();
        ++renders;
        QPixmapCache::insert(shared, pixmap);
    }
    m_icon = pixmap;
    m_iconKey = key;
    return m_icon;
}

void DriveTileView::paintIcon(QPainter& painter, const QRectF& frame, Appearance appearance) const
{
    const QPixmap& pixmap = iconPixmap(frame.width(), appearance);
    // On the device's pixel grid, so the pixmap is copied rather than resampled.
    const qreal ratio = devicePixelRatioF();
    // At ratio 2 a left edge of 20.3 is device pixel 40.6, which rounds to 41 and gives 20.5.
    const QPointF at(std::round(frame.left() * ratio) / ratio, std::round(frame.top() * ratio) / ratio);
    painter.drawPixmap(at, pixmap);
}

void DriveTileView::paintLamps(QPainter& painter, Appearance appearance) const
{
    // One shared opacity keeps the lamps of busy views in step; without the hold they are painted
    // at full strength.
    const qreal opacity = m_activeTask && m_holdsBlink ? LampBlink::shared().opacity() : 1;
    StatusLights::paint(painter, lampColumn(), m_connected, m_activeTask, lampSize(), opacity, appearance);
}

void DriveTileView::paintUsageBar(QPainter& painter, Appearance appearance) const
{
    UsageBar::paint(painter, usageBarArea(), {m_usage.indexed, m_usage.blocked, m_usage.capacity}, appearance);
}

void DriveTileView::paintEvent(QPaintEvent*)
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const Tile::Look look = m_tile->look(appearance);
    const QRectF area(rect());
    QPainter painter(this);
    Tile::paintFill(painter, area, tileRadius(), look);
    paintParts(painter, appearance);
    Tile::paintBorder(painter, area, tileRadius(), look);
}

void DriveTileView::setHover(bool hover)
{
    if (hover != m_tile->hover())
        m_tile->setHover(hover);
}

void DriveTileView::mousePressEvent(QMouseEvent* event)
{
    if (!hitShape().contains(event->position())) {
        // Empty space between the rounded corners: the container's.
        event->ignore();
        return;
    }
    event->accept();
    // A double click whose release never came here must not swallow this click.
    m_afterDoubleClick = false;
    if (event->button() == Qt::LeftButton) {
        m_press = event->position().toPoint();
        m_dragged = false;
    }
}

void DriveTileView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        setHover(hitShape().contains(event->position()));
    if (!m_press || m_dragged || !(event->buttons() & Qt::LeftButton))
        return;
    // The length counts across plus down: with a drag distance of 10, a move of 6 and 4 begins the
    // drag.
    if ((event->position().toPoint() - *m_press).manhattanLength() < QApplication::startDragDistance())
        return;
    // Settled before the callback, which may end the view; the function and the drive are copied
    // to locals for the same reason.
    m_dragged = true;
    m_press.reset();
    const std::function<void(const Drive&)> drag = m_onDragStart;
    const Drive drive = m_drive;
    if (drag)
        drag(drive);
}

void DriveTileView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Worked out before the state is cleared. The release has to lie in the hit shape as well, so
    // a press that slides off the tile selects nothing.
    const bool click = m_press && !m_dragged && !m_afterDoubleClick && hitShape().contains(event->position());
    m_press.reset();
    m_dragged = false;
    m_afterDoubleClick = false;
    if (!click)
        return;
    const std::function<void(int64_t, Qt::KeyboardModifiers)> select = m_onSelect;
    const int64_t id = m_drive.id;
    if (select)
        select(id, event->modifiers());
}

void DriveTileView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitShape().contains(event->position())) {
        event->ignore();
        return;
    }
    // The first click selected already; this one opens, and its release selects nothing.
    m_afterDoubleClick = true;
    m_press.reset();
    // Without an own handler the actions' one is used. It is a copy, so it outlives the view if
    // opening the drive ends it.
    const std::function<void(int64_t)> open = m_onOpen ? m_onOpen : m_actions->handlers().open;
    const int64_t id = m_drive.id;
    if (open)
        open(id);
}

void DriveTileView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!hitShape().contains(QPointF(event->pos()))) {
        event->ignore();
        return;
    }
    const std::function<void(const Drive&, const QPoint&)> menu = m_onContextMenu;
    const Drive drive = m_drive;
    const QPoint at = event->globalPos();
    if (menu)
        menu(drive, at);
}

void DriveTileView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHover(false);
}

qreal DriveTileView::lineHeight(const QFont& font)
{
    // The height is ascent plus descent without the leading between lines, so layouts add their
    // own gaps.
    return QFontMetricsF(font).height();
}
