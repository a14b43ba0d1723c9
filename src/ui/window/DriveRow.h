#pragma once

#include "ui/window/DriveTileView.h"

#include <QFont>
#include <QRectF>

// A drive in the overview's list: lamps, icon, name, subtitle and status line, the usage column
// and the actions, in one row on a tile of radius 12. Sizes follow the zoom (`scale`, 0.7 to 1.5);
// the whole rectangle takes clicks.
class DriveRow : public DriveTileView {
    Q_OBJECT
public:
    explicit DriveRow(qreal scale = 1, QWidget* parent = nullptr);

    // Where each part is laid out now, in the row's coordinates.
    struct Parts {
        qreal paddingX = 12;
        qreal paddingY = 0;
        qreal spacing = 0;
        QRectF lamps;
        qreal lampSize = 0;
        QRectF icon;
        QRectF title;
        QRectF subtitle;
        QRectF status;
        QRectF usageColumn;
        QRectF usageBar;
        QRectF usageText;
        // The frame the actions stand in, at their trailing edge.
        QRectF actionsFrame;
        QRectF actions;
        QFont titleFont;
        QFont subtitleFont;
        QFont statusFont;
        QFont usageFont;
    };
    const Parts& parts() const { return m_parts; }
    // The usage text as the row shows it: always 2 fraction digits, cut to the column.
    QString usageText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    QPainterPath hitShape() const override;
    qreal tileRadius() const override { return 12; }

    static constexpr qreal actionsMinWidth = 120;

protected:
    void layoutParts() override;
    void paintParts(QPainter& painter, Appearance appearance) override;
    QRectF lampColumn() const override { return m_parts.lamps; }
    qreal lampSize() const override { return m_parts.lampSize; }
    QRectF statusArea() const override { return m_parts.status; }
    QRectF usageBarArea() const override { return m_parts.usageBar; }

private:
    Parts partsFor(qreal width) const;

    Parts m_parts;
};
