#pragma once

#include "ui/kit/Appearance.h"
#include "ui/kit/Motion.h"

#include <QMarginsF>
#include <QObject>
#include <QRectF>

class QPainter;

// The background of a card or row: panel fill, selection and hover tints, a top highlight and a
// soft shadow beneath; a border over the content. Hover and selection are given as how far each
// has come (0 to 1), so the painters draw any moment of their animations.
namespace Tile {

struct Look {
    qreal hover = 0;
    qreal selected = 0;
    Appearance appearance = Appearance::light;
};

// Behind the content: the shadow (reaching outside `rect`, see margins) and the fills.
void paintBackground(QPainter& painter, const QRectF& rect, qreal radius, const Look& look);
// The two halves of paintBackground, for a tile whose shadow reaches past its widget and is
// painted by the widget beneath: the shadow alone, and the fills with the top highlight.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Look& look);
void paintFill(QPainter& painter, const QRectF& rect, qreal radius, const Look& look);
// Over the content: the 1 pt border.
void paintBorder(QPainter& painter, const QRectF& rect, qreal radius, const Look& look);

// What the host keeps free around the tile's rect for its widest shadow.
QMarginsF margins();

// The colour of the stacked fills (panel, selection, hover), which together are opaque.
QColor fillColour(const Look& look);

} // namespace Tile

// The hover and selection of one tile, moving as the tile's look asks: hover along
// Theme::easeSlow, selection along a spring of response 0.2 s, damping 1.
class TileState : public QObject {
    Q_OBJECT
public:
    explicit TileState(QObject* parent = nullptr);

    void setHover(bool hover);
    void setSelected(bool selected);
    bool hover() const { return m_hover.target() > 0.5; }
    bool selected() const { return m_selected.target() > 0.5; }

    Tile::Look look(Appearance appearance) const;

signals:
    // Something to repaint.
    void changed();

private:
    AnimatedReal m_hover;
    AnimatedReal m_selected;
};

// Translucent fills standing in for the platform's materials.
namespace Materials {
// The bar material: the window background at 0.92.
QColor bar(Appearance appearance);
// The regular material: #E2E2E6 at 0.62 in light, #3A3A3D at 0.55 in dark.
QColor regular(Appearance appearance);
} // namespace Materials

// A rounded (14) faintly tinted panel: the primary colour at 0.055 when highlighted, else 0.04.
void paintPanelBackground(QPainter& painter, const QRectF& rect, bool highlighted, Appearance appearance);
// The bar material over the whole rect.
void paintBarBackground(QPainter& painter, const QRectF& rect, Appearance appearance);

// The primary foreground colour of an appearance (ThemeColors.text).
QColor primaryColour(Appearance appearance);
