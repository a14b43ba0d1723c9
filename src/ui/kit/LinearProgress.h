#pragma once

#include "ui/kit/ThemeColors.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// A thin linear progress bar: a capsule track with a tinted capsule for the fraction done, or,
// without a fraction, a segment that sweeps along the track (standing still where motion does not
// repeat: tests, screenshots, reduce motion). Takes its fixed width from the caller.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);

    // Between 0 and 1; none: indeterminate.
    void setFraction(std::optional<double> fraction);
    const std::optional<double>& fraction() const { return m_fraction; }
    void setTint(const ThemeColor& tint);

    QSize sizeHint() const override;

    static constexpr qreal barHeight = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followSweep();

    std::optional<double> m_fraction;
    ThemeColor m_tint;
    QVariantAnimation m_sweep;
};
