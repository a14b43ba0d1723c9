#pragma once

#include "ui/window/DriveTileView.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// A drive in the overview's grid: its icon with the two lamps, name, subtitle, usage bar and text,
// status line (from zoom 0.8 on) and actions, in a column on a tile of radius 14. Sizes follow
// the zoom (`scale`, 0.6 to 1.6), some with a floor.
class DriveCard : public DriveTileView {
    Q_OBJECT
public:
    explicit DriveCard(qreal scale = 1, QWidget* parent = nullptr);

    // The usage text as it fits a width: 2, 1 or 0 fraction digits, the first whose text fits;
    // else the 0-digit text shrunk to fit, never below 70 % (and then cut).
    struct UsageFit {
        QString text;
        int digits = 2;
        // The text's size against 10 px.
        qreal scale = 1;
    };
    static UsageFit fitUsage(int64_t used, int64_t capacity, qreal width);
    static constexpr qreal usagePixels = 10;
    static constexpr qreal smallestUsageScale = 0.7;

    // Where each part is laid out now, in the card's coordinates.
    struct Parts {
        qreal padding = 0;
        qreal spacing = 0;
        QRectF icon;
        QRectF lamps;
        qreal lampSize = 0;
        QRectF title;
        QRectF subtitle;
        QRectF usageBar;
        QRectF usageText;
        // Left out below zoom 0.8.
        std::optional<QRectF> status;
        QRectF actions;
        QFont titleFont;
        QFont subtitleFont;
        UsageFit usage;
    };
    const Parts& parts() const { return m_parts; }
    // The status line's lines as drawn now; none below zoom 0.8.
    QStringList statusLines() const;
    // Whether a zoom shows the status line: from 0.8 on, with room for the zoom steps' rounding.
    static bool showsStatus(qreal scale);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    QPainterPath hitShape() const override;
    qreal tileRadius() const override { return 14; }

protected:
    void layoutParts() override;
    void paintParts(QPainter& painter, Appearance appearance) override;
    QRectF lampColumn() const override { return m_parts.lamps; }
    qreal lampSize() const override { return m_parts.lampSize; }
    QRectF statusArea() const override { return m_parts.status.value_or(QRectF()); }
    QRectF usageBarArea() const override { return m_parts.usageBar; }

private:
    Parts partsFor(qreal width) const;
    static UsageFit measureUsage(int64_t used, int64_t capacity, qreal width);

    Parts m_parts;
    struct HeightForWidth {
        int width;
        qreal scale;
        QString status;
        int height;
    };
    mutable std::optional<HeightForWidth> m_height;
};
