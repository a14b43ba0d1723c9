/*
 * Checks that the spinner turns only while it is on screen and motion is allowed, and that what it
 * paints is a hollow ring, with both tests first setting the process-wide motion switch they
 * depend on.
 */
#include "ui/kit/Motion.h"
#include "ui/kit/Spinner.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Declared before the widgets, so its destructor turns animation off again only after they are
// gone.
struct MotionOn {
    MotionOn() { Motion::setInstant(false); }
    ~MotionOn() { Motion::setInstant(true); }
};

TEST(Spinner, TurnsOnlyWhileItCanBeSeen)
{
    const MotionOn motion;
    QWidget window;
    auto* spinner = new Spinner(12, &window);
    EXPECT_EQ(spinner->size(), QSize(12, 12));
    EXPECT_FALSE(spinner->spinning());
    window.show();
    EXPECT_TRUE(spinner->spinning());
    spinner->hide();
    EXPECT_FALSE(spinner->spinning());
    spinner->show();
    EXPECT_TRUE(spinner->spinning());
    // Hiding the window must stop the spinner too, although hide() was not called on the spinner
    // itself.
    window.hide();
    EXPECT_FALSE(spinner->spinning());
}

TEST(Spinner, StillInScreenshotsAndDrawsInsideItsBox)
{
    Motion::setInstant(true);
    Spinner spinner(12);
    spinner.show();
    EXPECT_FALSE(spinner.spinning());
    QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(painted, 12);
    // A ring, not a disc: the centre stays clear.
    EXPECT_EQ(qAlpha(image.pixel(6, 6)), 0);
}

} // namespace
