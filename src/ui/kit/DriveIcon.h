#pragma once

#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "ui/kit/Appearance.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The drawn picture of a drive: the style's drawing centred in an s × s frame, with a glow while
// the drive is connected. It is painted as vectors at the device's resolution every time (card and
// row icons change size at every zoom step). The glow reaches beyond the frame by glowReach(s):
// hosts keep that as margin or paint it. Main thread only.
class DriveIcon {
public:
    // `frame` is the icon's square (its smaller side counts); `palette` is the one painted with
    // (window background for cut-outs, appearance for the glow colour).
    static void paint(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                      const std::optional<QColor>& tint, bool online, const QPalette& palette);

    // The style's drawing alone, no glow: what the glow is made from.
    static void paintDrawing(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                             const std::optional<QColor>& tint, const QColor& background);

    // "SSD", "HDD" or the style's name; connected: "<name>, connected".
    static QString accessibleName(DriveKind kind, IconStyle style, bool online);

    static qreal glowReach(qreal s);

    // The icon at 30 × 30 points, offline, for menus and alerts, with pixmaps at ratios 1 and 2,
    // cached for the process per key and appearance (the cut-outs show the window of one
    // appearance). `tint` is the colour the palette gives `colourId` (none for an id it lacks).
    static QIcon image(DriveKind kind, IconStyle style, const std::optional<QString>& colourId,
                       const std::optional<QColor>& tint, Appearance appearance);
    // The image's key: "ssd|t7|rose", "hdd|auto|".
    static QString imageKey(DriveKind kind, IconStyle style, const std::optional<QString>& colourId);
    static constexpr qreal imageSize = 30;
    // How many images were rendered (for tests).
    static int imageRenders();
};

// A drive icon standing alone. It keeps the glow's reach as margin, connected or not, so
// connecting a drive moves nothing.
class DriveIconView : public QWidget {
    Q_OBJECT
public:
    explicit DriveIconView(QWidget* parent = nullptr);

    void setIcon(DriveKind kind, IconStyle style, const std::optional<QColor>& tint, bool online);
    void setIconSize(qreal s);
    qreal iconSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateLabel();

    DriveKind m_kind = DriveKind::ssd;
    IconStyle m_style = IconStyle::auto_;
    std::optional<QColor> m_tint;
    bool m_online = false;
    qreal m_size = 28;
};
