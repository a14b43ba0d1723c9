#pragma once

#include "ui/kit/Motion.h"

#include <QWidget>

#include <optional>

// Where a dragged section would land: a ring of 8 stroked 2 wide, then a bar 2 high over the rest
// of the width, both in the accent colour, reaching 4 past the line's frame on either end. An
// overlay over the sections: it takes no clicks and no drops, and fades in and out.
class InsertionLine : public QWidget {
    Q_OBJECT
public:
    explicit InsertionLine(QWidget* parent = nullptr);

    // The line's own rectangle for a frame from `left`, `width` wide, centred on `y`.
    static QRect placeFor(int left, int width, int y);
    // Shows or hides the line along `animation` (at once with none).
    void setShown(bool shown, const std::optional<Animation>& animation);
    bool shown() const { return m_opacity.target() > 0; }

    static constexpr int ring = 8;
    static constexpr int bar = 2;
    static constexpr int reach = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedReal m_opacity;
};
