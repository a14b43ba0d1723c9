#pragma once

#include "catalog/Drive.h"
#include "ui/kit/Motion.h"

#include <QAbstractButton>
#include <QColor>

#include <cstdint>

class AppState;

// One drive in a slice's list: its icon, its name, a byte count and, while the pointer is over
// it, a highlight and a chevron. A click opens the drive.
class DriveLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    DriveLinkRow(AppState& state, Drive drive, int64_t value, QWidget* parent = nullptr);

    const Drive& drive() const { return m_drive; }
    int64_t value() const { return m_value; }
    // The drive's label, else its volume name, as shown.
    QString shownName() const;
    // How far the highlight and chevron have come (0 to 1).
    qreal hoverLevel() const { return m_hover.value(); }
    bool online() const { return m_online; }
    // Reads the connection again.
    void refreshOnline();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal iconSize = 22;
    static constexpr qreal iconWidth = 24;
    static constexpr qreal iconHeight = 20;
    static constexpr qreal textSize = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void open();

    AppState& m_state;
    Drive m_drive;
    int64_t m_value;
    bool m_online = false;
    AnimatedReal m_hover;
};
