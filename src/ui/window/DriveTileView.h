#pragma once

#include "catalog/Drive.h"
#include "ui/kit/Appearance.h"
#include "ui/window/DriveActionHandlers.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class DriveActions;
class HoverBubble;
class TileState;

// What a drive's card and its list row share: the facts their container pushes (the drive's
// record, whether it is connected and what its volume reports, has a task running or is being
// scanned, whether it is selected, and the zoom), the clicks, the hover and the tile with its
// shadow. Neither reads the coordinator: with hundreds of drives and a progress report every
// 0.25 s per scan, the container pushes only the facts that flipped, and the view repaints only
// the part they change.
//
// Clicks: the release of a left click inside the hit shape that did not become a drag selects
// (onSelect, with the release's modifiers); a double click then opens the drive (onOpen), without
// selecting again; a secondary click never selects and asks for the context menu; a left press
// that moves the drag distance asks for a drag. A press outside the hit shape is left to the
// container (a click on empty space). Callbacks may end the view's placement: it touches nothing
// of itself after calling one.
//
// The tile's shadow reaches past the view (and past the gaps between views), so the container
// paints it beneath the view with paintShadow() and repaints that area on shadowChanged().
class DriveTileView : public QWidget {
    Q_OBJECT
public:
    ~DriveTileView() override;

    // --- facts ---
    void setDrive(const Drive& drive);
    void setConnected(bool connected);
    // What the drive's volume reports while it is connected (none offline): where it gives a
    // figure the stored record lacks, the view shows it.
    void setLiveSpace(const std::optional<Drive::Space>& live);
    // A scan or a thumbnail job of the drive runs: the lower lamp blinks.
    void setActiveTask(bool active);
    // A scan of the drive runs: the actions offer to cancel it.
    void setScanning(bool scanning);
    void setEjecting(bool ejecting);
    void setSelected(bool selected);
    void setScale(qreal scale);
    void setActionHandlers(const DriveActionHandlers& handlers);

    const Drive& drive() const { return m_drive; }
    const std::optional<Drive::Space>& liveSpace() const { return m_live; }
    // The figures of the drive's space as shown.
    const Drive::Usage& usage() const { return m_usage; }
    bool connected() const { return m_connected; }
    bool activeTask() const { return m_activeTask; }
    bool scanning() const { return m_scanning; }
    bool selected() const;
    bool hovered() const;
    qreal scale() const { return m_scale; }
    DriveActions* actions() const { return m_actions; }

    // --- hooks ---
    void setOnSelect(std::function<void(int64_t, Qt::KeyboardModifiers)> onSelect) { m_onSelect = std::move(onSelect); }
    // The double click; without one, the actions' open handler (the drive's browser).
    void setOnOpen(std::function<void(int64_t)> onOpen) { m_onOpen = std::move(onOpen); }
    // The secondary click, at a global position.
    void setOnContextMenu(std::function<void(const Drive&, const QPoint&)> onContextMenu)
    {
        m_onContextMenu = std::move(onContextMenu);
    }
    // A left press moved the drag distance; the drag runs from here. No further click follows.
    void setOnDragStart(std::function<void(const Drive&)> onDragStart) { m_onDragStart = std::move(onDragStart); }

    // --- the tile ---
    // The shadow of the tile as it looks now, with the painter's origin at this view's top-left.
    void paintShadow(QPainter& painter) const;
    // How far the shadow reaches beyond the view, at most.
    static QMarginsF shadowMargins();
    // The area that takes clicks and hover.
    virtual QPainterPath hitShape() const = 0;
    virtual qreal tileRadius() const = 0;

    // The status line as shown now.
    QString statusLine() const;
    // What the view shows beneath the name, as one line: its accessible description.
    QString shownFacts() const;
    // How many drive icons were drawn into the views' pixmaps (for tests).
    static int iconRenders();

    bool hasHeightForWidth() const override { return true; }

signals:
    // The shadow's look changed (hover): repaint the area beneath the view.
    void shadowChanged();

protected:
    DriveTileView(qreal scale, QWidget* parent);

    // The usage bar's height, the same on cards and rows.
    static constexpr qreal usageBarHeight = 7;
    // The height of one line of text in a font.
    static qreal lineHeight(const QFont& font);

    // Recomputes the parts for the current size, facts and zoom, and places the actions.
    virtual void layoutParts() = 0;
    virtual void paintParts(QPainter& painter, Appearance appearance) = 0;
    // The lamps' column and lamp size, and where the status line and the usage bar are painted.
    virtual QRectF lampColumn() const = 0;
    virtual qreal lampSize() const = 0;
    virtual QRectF statusArea() const = 0;
    virtual QRectF usageBarArea() const = 0;

    // The drive's icon at `size`, from this view's pixmap (taken again only when the icon's kind,
    // style, colour, size, device pixel ratio or appearance changed; drawn only when no other view
    // has it).
    const QPixmap& iconPixmap(qreal size, Appearance appearance) const;
    void paintIcon(QPainter& painter, const QRectF& frame, Appearance appearance) const;
    void paintLamps(QPainter& painter, Appearance appearance) const;
    void paintUsageBar(QPainter& painter, Appearance appearance) const;
    qreal buttonWidth() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect lampArea() const;
    void followHolds();
    void setHover(bool hover);
    void relayout();
    void describe();
    void refigure();

    Drive m_drive;
    std::optional<Drive::Space> m_live;
    Drive::Usage m_usage;
    bool m_connected = false;
    bool m_activeTask = false;
    bool m_scanning = false;
    qreal m_scale;

    TileState* m_tile;
    DriveActions* m_actions;
    HoverBubble* m_bubble = nullptr;
    bool m_holdsBlink = false;
    bool m_holdsTicker = false;
    QMetaObject::Connection m_blinkConnection;

    // The press being followed: where it began, and whether it became a drag.
    std::optional<QPoint> m_press;
    bool m_dragged = false;
    // The release that ends a double click selects nothing.
    bool m_afterDoubleClick = false;

    std::function<void(int64_t, Qt::KeyboardModifiers)> m_onSelect;
    std::function<void(int64_t)> m_onOpen;
    std::function<void(const Drive&, const QPoint&)> m_onContextMenu;
    std::function<void(const Drive&)> m_onDragStart;

    struct IconKey {
        DriveKind kind;
        IconStyle style;
        std::optional<QRgb> tint;
        qreal size;
        qreal ratio;
        Appearance appearance;
        bool operator==(const IconKey&) const = default;
    };
    mutable std::optional<IconKey> m_iconKey;
    mutable QPixmap m_icon;
};
