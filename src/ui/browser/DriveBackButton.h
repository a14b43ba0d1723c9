#pragma once

#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class AnimatedReal;

// The drive's icon as the way back to all drives: the lamps at its leading edge give way, on
// hover, to a chevron that slides out. The first `leadingReach` points are extra hit area in
// front of the icon; the header's host lets them reach into its margin so the icon stays in place.
class DriveBackButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DriveBackButton(QWidget* parent = nullptr);

    void setIcon(DriveKind kind, IconStyle style, const std::optional<QColor>& tint);
    void setOnline(bool online);
    void setScanning(bool scanning);
    bool online() const { return m_online; }
    bool scanning() const { return m_scanning; }
    // 0 at rest, 1 while the pointer is over the button, moving with the standard ease.
    qreal hoverProgress() const;
    bool hovered() const { return m_hover; }

    QSize sizeHint() const override;

    static constexpr qreal iconSide = 60;
    static constexpr qreal leadingReach = 20;
    static constexpr qreal lampSize = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHover(bool hover);
    void followBlink();

    DriveKind m_kind = DriveKind::ssd;
    IconStyle m_style = IconStyle::auto_;
    std::optional<QColor> m_tint;
    bool m_online = false;
    bool m_scanning = false;
    bool m_hover = false;
    bool m_holdsBlink = false;
    AnimatedReal* m_hoverShown;
};
