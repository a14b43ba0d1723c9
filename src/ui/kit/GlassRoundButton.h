#pragma once

#include "ui/kit/Motion.h"

#include <QString>
#include <QToolButton>

class ControlBackground;

// A round glass button of the toolbar row with one glyph, opening its menu at a press: the add
// menu and the column sort menu. Only the circle takes clicks; it grows a little while hovered.
// It paints at its layer opacity, so the row can fade it.
class GlassRoundButton : public QToolButton {
    Q_OBJECT
public:
    enum class GlyphTint { accent, text };

    GlassRoundButton(const QString& glyph, GlyphTint tint, QWidget* parent = nullptr);

    qreal hoverScale() const { return m_scale.value(); }

    // The round control's edge, and the room around it that the hovered, larger circle needs
    // (a widget paints nothing beyond its own rectangle).
    static constexpr int edge = 30;
    static constexpr int room = 1;
    static constexpr qreal glyphSize = 14;
    static constexpr qreal hoveredScale = 1.06;

    QSize sizeHint() const override { return {edge + 2 * room, edge + 2 * room}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    QString m_glyph;
    GlyphTint m_tint;
    ControlBackground* m_glass;
    bool m_hover = false;
    AnimatedReal m_scale{1};
};
