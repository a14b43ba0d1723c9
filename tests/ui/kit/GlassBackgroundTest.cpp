#include "ui/kit/ControlBackground.h"
#include "ui/kit/GlassSlider.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A row that paints the outside layers of its glass children, or not.
class BackgroundRow : public QWidget {
public:
    bool outsides = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        if (outsides)
            ControlBackground::paintOutsides(painter, this);
    }
};

// A round glass control (the add button's shape).
class RoundControl : public QWidget {
public:
    explicit RoundControl(QWidget* parent) : QWidget(parent), glass(new ControlBackground(this, true)) { }
    ControlBackground* glass;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        glass->paintFill(painter);
        glass->paintEdge(painter);
    }
};

int darkness(const QImage& image, QPoint at)
{
    return 255 - qGray(image.pixel(at));
}

TEST(ControlBackground, TheParentPaintsShadowAndHairlineAroundItsVisibleGlassChildrenOnly)
{
    BackgroundRow row;
    row.resize(260, 80);
    row.setPalette(appearancePalette(Appearance::light));
    auto* slider = new GlassSlider(0, 1, &row);
    slider->setGeometry(QRect(QPoint(20, 20), slider->sizeHint()));
    auto* round = new RoundControl(&row);
    round->setGeometry(200, 20, 30, 30);
    row.show();

    const QImage shown = row.grab().toImage();
    const QPoint background(2, 2);
    const QPoint belowSlider(20 + slider->width() / 2, 20 + 30 + 2);
    const QPoint belowRound(215, 20 + 30 + 2);
    EXPECT_EQ(shown.pixel(background), QColor(0xF0, 0xF0, 0xF0).rgb());
    EXPECT_GT(darkness(shown, belowSlider), darkness(shown, background));
    EXPECT_GT(darkness(shown, belowRound), darkness(shown, background));
    // The hairline just outside the edge: the row's first pixel below the capsule is the darkest.
    EXPECT_GT(darkness(shown, belowSlider - QPoint(0, 2)), darkness(shown, belowSlider));

    // Nothing of the shadow lies under the glass.
    const QPoint inside(20 + slider->width() / 2, 20 + 4);
    row.outsides = false;
    const QImage bare = row.grab().toImage();
    EXPECT_EQ(shown.pixel(inside), bare.pixel(inside));
    EXPECT_EQ(bare.pixel(belowSlider), bare.pixel(background));

    row.outsides = true;
    slider->hide();
    round->hide();
    const QImage hidden = row.grab().toImage();
    EXPECT_EQ(hidden.pixel(belowSlider), hidden.pixel(background));
    EXPECT_EQ(hidden.pixel(belowRound), hidden.pixel(background));
}

} // namespace
