#include "ui/kit/ControlBackground.h"
#include "ui/kit/GlassSegmentRow.h"
#include "ui/kit/GlassSegmented.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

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

// Source over an opaque colour, in 0..255 per channel.
struct GlassRgb {
    double r, g, b;
};

GlassRgb glassOver(const GlassRgb& below, const QColor& above)
{
    const double a = above.alphaF();
    return {above.red() * a + below.r * (1 - a), above.green() * a + below.g * (1 - a),
            above.blue() * a + below.b * (1 - a)};
}

void expectGlassPixel(QRgb seen, const GlassRgb& expected, double tolerance)
{
    EXPECT_NEAR(qRed(seen), expected.r, tolerance);
    EXPECT_NEAR(qGreen(seen), expected.g, tolerance);
    EXPECT_NEAR(qBlue(seen), expected.b, tolerance);
}

QImage glassImage(QSize size, qreal ratio, QColor backdrop)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(backdrop);
    return image;
}

// The glass's own layers, read from pixels over a black and a white backdrop: the white tint
// beneath the material, and the edge's white gradient from top to bottom.
TEST(GlassBackground, TintAndEdgeAsTheAppearanceGivesThem)
{
    const struct {
        Appearance appearance;
        double tint, edgeTop, edgeBottom;
    } looks[] = {{Appearance::light, 0.35, 0.9, 0.25}, {Appearance::dark, 0.03, 0.22, 0.05}};
    const QRectF capsuleRect(0, 0, 200, 30);
    for (const auto& look : looks) {
        for (const QColor backdrop : {QColor(Qt::black), QColor(Qt::white)}) {
            SCOPED_TRACE(testing::Message() << (look.appearance == Appearance::dark ? "dark" : "light") << " over "
                                            << qPrintable(backdrop.name()));
            const GlassRgb bg{double(backdrop.red()), double(backdrop.green()), double(backdrop.blue())};
            const GlassRgb fill = glassOver(glassOver(bg, white(look.tint)), Materials::regular(look.appearance));

            QImage bare = glassImage(capsuleRect.size().toSize(), 1, backdrop);
            {
                QPainter p(&bare);
                GlassBackground::paintFill(p, capsuleRect, GlassBackground::Shape::capsule, look.appearance);
            }
            expectGlassPixel(bare.pixel(100, 15), fill, 1.5);

            // At 2x the 0.75 pt edge covers the first and the last device row whole.
            QImage edged = glassImage(capsuleRect.size().toSize(), 2, backdrop);
            {
                QPainter p(&edged);
                GlassBackground::paintFill(p, capsuleRect, GlassBackground::Shape::capsule, look.appearance);
                GlassBackground::paintEdge(p, capsuleRect, GlassBackground::Shape::capsule, look.appearance);
            }
            const auto edgeAt = [&](double y) {
                return look.edgeTop + (look.edgeBottom - look.edgeTop) * y / capsuleRect.height();
            };
            expectGlassPixel(edged.pixel(200, 0), glassOver(fill, white(edgeAt(0.25))), 1.5);
            expectGlassPixel(edged.pixel(200, 59), glassOver(fill, white(edgeAt(29.75))), 1.5);
            // Between the edges, the fill alone.
            expectGlassPixel(edged.pixel(200, 30), fill, 1.5);
        }
    }
}

// The pill: white at 1 (light) or 0.16 (dark) over its shadow of black at 0.12, radius 1.5, y 0.5,
// compared with that drawing made from those numbers.
TEST(SegmentPill, WhiteOverAFaintShadowPerAppearance)
{
    const struct {
        Appearance appearance;
        double white;
    } looks[] = {{Appearance::light, 1.0}, {Appearance::dark, 0.16}};
    const QRectF pill(6, 6, 32, 24);
    for (const auto& look : looks) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const QColor backdrop : {QColor(Qt::black), QColor(0x80, 0x80, 0x80)}) {
                SCOPED_TRACE(testing::Message() << (look.appearance == Appearance::dark ? "dark" : "light") << " @"
                                                << ratio << " over " << qPrintable(backdrop.name()));
                QImage drawn = glassImage(QSize(44, 36), ratio, backdrop);
                {
                    QPainter p(&drawn);
                    SegmentPill::paint(p, pill, look.appearance);
                }
                // The shadow lies beneath the whole pill; a translucent pill shows it.
                const GlassRgb bg{double(backdrop.red()), double(backdrop.green()), double(backdrop.blue())};
                expectGlassPixel(drawn.pixel(QPointF(pill.center() * ratio).toPoint()),
                                 glassOver(glassOver(bg, black(0.12)), white(look.white)), 1);

                QImage expected = glassImage(QSize(44, 36), ratio, backdrop);
                {
                    QPainter p(&expected);
                    SoftShadow::paintRoundedRect(p, pill, pill.height() / 2, 1.5, QPointF(0, 0.5), black(0.12));
                    p.setRenderHint(QPainter::Antialiasing);
                    p.fillPath(capsule(pill), white(look.white));
                }
                // Below the pill, where only the shadow lies.
                const QPoint under = QPointF(pill.center().x() * ratio, pill.bottom() * ratio + 1).toPoint();
                if (backdrop != Qt::black) {
                    EXPECT_LT(qGray(drawn.pixel(under)), qGray(backdrop.rgb()));
                }
                for (int y = 0; y < drawn.height(); ++y) {
                    for (int x = 0; x < drawn.width(); ++x)
                        ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// A segmented control on the light window: the window, the glass and the selected segment's pill
// are three surfaces that an eye tells apart, and the pill is the lightest.
TEST(GlassSegmented, WindowGlassAndPillAreThreeSurfacesInLight)
{
    QWidget window;
    window.setPalette(appearancePalette(Appearance::light));
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(20, 20, 20, 20);
    auto* control = new GlassSegmented({{QStringLiteral("grid"), QStringLiteral("square.grid.2x2"), QStringLiteral("Icons")},
                                        {QStringLiteral("list"), QStringLiteral("list.bullet"), QStringLiteral("List")}});
    control->setSelection(QStringLiteral("grid"));
    row->addWidget(control);
    window.show();
    const QImage shown = window.grab().toImage();

    const QPoint origin = control->pos();
    // Each read away from the glyphs: the window's corner, the unselected segment's lower left
    // (inside its frame, on the glass), the selected segment's lower left (on the pill).
    const QRect selected = control->segment(0)->geometry();
    const QRect other = control->segment(1)->geometry();
    const int windowGrey = qGray(shown.pixel(3, 3));
    const int glassGrey = qGray(shown.pixel(origin + QPoint(other.center().x() - 10, other.bottom() - 5)));
    const int pillGrey = qGray(shown.pixel(origin + QPoint(selected.center().x() - 10, selected.bottom() - 5)));
    EXPECT_EQ(shown.pixel(3, 3), ThemeColors::current().bg.resolve(Appearance::light).rgb());
    EXPECT_EQ(pillGrey, 255);
    EXPECT_GE(pillGrey - glassGrey, 12);
    EXPECT_GE(std::abs(windowGrey - glassGrey), 6);
}

} // namespace
