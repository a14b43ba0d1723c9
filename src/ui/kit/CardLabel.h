#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// The coloured label of a memory card with the card's name on it. The name sits over the label's
// centre on top of an invisible spacer, so it stands higher than the centre by half the spacing
// and the spacer's height. Names are the cards' own and are never translated.
struct CardLabel {
    QRectF rect;
    qreal radius = 0; // continuous corners
    QString name;
    qreal textSize = 5; // pixels; never below 5
    qreal textOpacity = 1;
    qreal spacing = 0; // between the name and the spacer
    qreal spacerHeight = 0;

    // What is drawn of the name: the text (the name, or its start and an ellipsis) and its pixel
    // size after shrinking. An empty text when not even the ellipsis fits.
    struct Fit {
        QString text;
        qreal size = 0;
    };
    Fit fit() const;

    // The name as a filled outline in the heaviest face of the interface font, on one line.
    // A name too wide (or too tall) for the label shrinks, down to 40 % of its size; one that
    // still does not fit is cut at its end with an ellipsis. Drawn as an outline, it scales
    // smoothly at every size instead of stepping between hinted font sizes.
    QPainterPath namePath() const;

    // The label in a shaded fill of `colour`, with the name in white.
    void paint(QPainter& painter, const QColor& colour) const;
};
