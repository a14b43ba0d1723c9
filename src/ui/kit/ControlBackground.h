#pragma once

#include "ui/kit/Appearance.h"

#include <QMarginsF>
#include <QObject>
#include <QRect>
#include <QRectF>

class QPainter;
class QWidget;

// The frosted glass under the toolbar row's controls, in the look of desktops without a glass
// effect. Inside the shape: a white tint, the regular material and a white edge fading from top to
// bottom. Outside it: a black hairline just beyond the edge and a soft shadow.
namespace GlassBackground {

enum class Shape { capsule, circle };

// Behind the content: the white tint and the material.
void paintFill(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance);
// Over the content: the 0.75 pt edge inside the shape.
void paintEdge(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance);
// Beyond the shape: the shadow (never under the glass, which stands in for an opaque material) and
// the 0.5 pt hairline just outside the edge.
void paintOutside(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance);
// How far the outside layers reach beyond the shape.
QMarginsF outsideMargins();

} // namespace GlassBackground

// The glass of one control. The control owns it (as a child object) and paints the inside layers
// from its paintEvent; what lies outside the control's widget is painted by the parent beneath its
// children through paintOutsides, so controls need no margins of their own and the row's gaps stay
// as laid out. The glass fills the control's rect less `inset` (a focus ring's room).
class ControlBackground : public QObject {
    Q_OBJECT
public:
    ControlBackground(QWidget* control, bool round, const QMarginsF& inset = {});

    bool round() const { return m_round; }
    GlassBackground::Shape shape() const
    {
        return m_round ? GlassBackground::Shape::circle : GlassBackground::Shape::capsule;
    }
    // Where the glass lies, in the control's coordinates.
    QRectF glassRect() const;

    void paintFill(QPainter& painter) const;
    void paintEdge(QPainter& painter) const;

    // The glass of a widget, if it has one.
    static const ControlBackground* of(const QWidget* widget);
    // For a parent's paintEvent, before its children paint: the outside layers of each of its
    // visible children that has glass.
    static void paintOutsides(QPainter& painter, const QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance appearance() const;
    // The part of the parent the outside layers cover now (empty while hidden).
    QRect outsideArea() const;
    void refreshParent();

    QWidget* m_control;
    bool m_round;
    QMarginsF m_inset;
    QRect m_painted; // in the parent, where the outside layers were last drawn
};
