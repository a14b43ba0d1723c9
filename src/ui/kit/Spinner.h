#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QPainter;

// The turning arc shown while something is being worked out and there is nothing to measure: a
// faint ring with a short arc going round it. Sized for the text it stands beside; it turns only
// while it can be seen.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal diameter = 12, QWidget* parent = nullptr);

    bool spinning() const { return m_spin.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

    // The moving arc alone, for widgets that draw their own ring (the task badge).
    static void paintArc(QPainter& painter, const QRectF& circle, qreal angleDegrees, const QColor& colour,
                         qreal lineWidth);

    static constexpr qreal arcShare = 0.28;
    static constexpr int turnMs = 1100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTurn();

    qreal m_diameter;
    QVariantAnimation m_spin;
};
