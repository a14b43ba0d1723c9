#pragma once

#include "ui/kit/Appearance.h"

#include <QRectF>
#include <QWidget>

class LampBlink;

// A drive's two lamps, one above the other: connected (green, glowing) and a task running
// (yellow, blinking). Unlit lamps are faint and cost nothing; only a blinking lamp runs a timer,
// and it repaints only itself. The widget keeps the glow's reach as margin around the lamps.
class StatusLights : public QWidget {
    Q_OBJECT
public:
    // The text a screen reader gives: "Scanning", else "Connected", else "Offline".
    static QString label(bool online, bool scanning);
    // The lamps' column, `size` wide, without the glow.
    static QSizeF columnSize(qreal size);
    // How far the glow reaches beyond a lamp.
    static qreal glowReach(qreal size);
    // The lamps in the column `column` (from columnSize), for views that paint their own rows;
    // the scan lamp's opacity is theirs to give (LampBlink::shared() blinks for them).
    static void paint(QPainter& painter, const QRectF& column, bool online, bool scanning, qreal size,
                      qreal scanOpacity, Appearance appearance);

    explicit StatusLights(qreal size = 8, QWidget* parent = nullptr);

    bool online() const { return m_online; }
    bool scanning() const { return m_scanning; }
    qreal lampSize() const { return m_size; }
    void setOnline(bool online);
    void setScanning(bool scanning);
    void setLampSize(qreal size);

    // The scan lamp's opacity now, and whether it blinks.
    qreal scanOpacity() const;
    bool blinking() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRectF column() const;
    QRect scanLampArea() const;
    void restartBlink();
    void updateLabel();

    bool m_online = false;
    bool m_scanning = false;
    qreal m_size;
    // Made when the lamp first blinks; most lamps never do.
    LampBlink* m_blink = nullptr;
};
