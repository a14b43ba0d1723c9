#include "ui/kit/DriveIcon.h"
#include "ui/kit/DriveIconGlow.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor blue = QColor::fromRgb(0x5D8DEB);
const QColor roseTint = QColor::fromRgb(0xE2645E);

QImage renderIcon(IconStyle style, DriveKind kind, std::optional<QColor> tint, qreal s,
              Appearance appearance = Appearance::light, bool online = false, qreal margin = 0)
{
    const int edge = int(std::ceil(s + 2 * margin));
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DriveIcon::paint(p, QRectF(margin, margin, s, s), kind, style, tint, online, appearancePalette(appearance));
    return image;
}

// The colour a shaded fill of (c, k) over a shape from `top` to `bottom` gives at the centre of
// pixel row y.
QColor shadeAt(const QColor& c, qreal k, qreal top, qreal bottom, int y)
{
    const qreal t = (y + 0.5 - top) / (bottom - top);
    return blend(blend(c, Qt::white, k), blend(c, Qt::black, k), t);
}

void expectColour(const QImage& image, QPoint at, const QColor& expected, const char* what)
{
    const QColor got = image.pixelColor(at);
    const auto near = [](float a, float b) { return std::abs(a - b) <= 3.0f / 255; };
    EXPECT_TRUE(near(got.redF(), expected.redF()) && near(got.greenF(), expected.greenF()) &&
                near(got.blueF(), expected.blueF()) && got.alpha() == 255)
        << what << " at " << at.x() << "," << at.y() << ": got " << got.name(QColor::HexArgb).toStdString()
        << ", expected " << expected.name().toStdString();
}

TEST(DriveIcon, GlowRadii)
{
    struct Case {
        qreal s, tight, wide;
    } cases[] = {
        {28, 1.5, 3.36}, {56, 2.52, 6.72}, {33.3, 1.5, 3.996}, {16, 1.5, 3}, {25, 1.5, 3}, {10, 1.5, 3},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DriveIconGlow::tightRadius(c.s), c.tight, 1e-9) << c.s;
        EXPECT_NEAR(DriveIconGlow::wideRadius(c.s), c.wide, 1e-9) << c.s;
    }
    EXPECT_GT(DriveIconGlow::tightRadius(33.4), 1.5);
    EXPECT_GT(DriveIconGlow::wideRadius(25.1), 3.0);
}

TEST(DriveIcon, AccessibleNames)
{
    EXPECT_EQ(DriveIcon::accessibleName(DriveKind::ssd, IconStyle::auto_, false), QStringLiteral("SSD"));
    EXPECT_EQ(DriveIcon::accessibleName(DriveKind::hdd, IconStyle::auto_, false), QStringLiteral("HDD"));
    EXPECT_EQ(DriveIcon::accessibleName(DriveKind::hdd, IconStyle::auto_, true), QStringLiteral("HDD, connected"));
    EXPECT_EQ(DriveIcon::accessibleName(DriveKind::ssd, IconStyle::wdBlack, true),
              IconStyle(IconStyle::wdBlack).displayName() + QStringLiteral(", connected"));
}

// s = 100 in a frame at the origin: the standard box is 92 × 60 at (4, 20).
TEST(DriveIcon, StandardDriveColours)
{
    struct Case {
        const char* what;
        DriveKind kind;
        std::optional<QColor> tint;
        QColor body;
        qreal k;
    } cases[] = {
        {"hdd", DriveKind::hdd, std::nullopt, QColor::fromRgb(0xDEDEE0), 0.06},
        {"hdd blue", DriveKind::hdd, blue, blend(blue, Qt::white, 0.55), 0.06},
        {"ssd", DriveKind::ssd, std::nullopt, QColor::fromRgb(0x35363B), 0.1},
        {"ssd blue", DriveKind::ssd, blue, blend(blue, Qt::black, 0.5), 0.1},
    };
    for (const Case& c : cases) {
        const QImage image = renderIcon(IconStyle::auto_, c.kind, c.tint, 100);
        for (const int y : {25, 50, 74})
            expectColour(image, {50, y}, shadeAt(c.body, c.k, 20, 80, y), c.what);
        EXPECT_EQ(image.pixelColor(50, 10).alpha(), 0) << c.what;
    }
}

// Fixed housings keep their colour where the body shows and carry the tag on their coloured part.
TEST(DriveIcon, FixedHousingsKeepTheirColour)
{
    struct Probe {
        QPoint at;
        std::optional<QColor> colour; // none: the tag
        qreal k, top, bottom;
        bool flat = false;
    };
    struct Case {
        IconStyle style;
        Probe housing, tagged;
    } cases[] = {
        // Box 50 × 70 at (25, 15): 3.5 of housing around the panel.
        {IconStyle::t5Evo, {{26, 50}, QColor::fromRgb(0x6B6E75), 0, 15, 85, true}, {{38, 50}, {}, 0.1, 18.5, 81.5}},
        // Box 86 × 60 at (7, 20): the cover is the upper 36, hatch lines at 21.75, 25.25, ...
        {IconStyle::seagate, {{50, 70}, QColor::fromRgb(0x26272B), 0.1, 20, 80}, {{50, 23}, {}, 0.1, 20, 56}},
        // Box 76 × 54 at (12, 23): the rim is 3 wide on the edge.
        {IconStyle::crucialX, {{50, 50}, QColor::fromRgb(0x3A3D44), 0.14, 23, 77}, {{12, 50}, {}, 0, 0, 1, true}},
        // Box 80 × 46 at (10, 27): the end cap is the left 12.8.
        {IconStyle::pocketSSD, {{60, 50}, QColor::fromRgb(0x2C2D33), 0.12, 27, 73}, {{16, 50}, {}, 0.12, 27, 73}},
    };
    for (const Case& c : cases) {
        const std::string name(c.style.rawValue());
        for (const std::optional<QColor>& tint : {std::optional<QColor>(), std::optional<QColor>(roseTint)}) {
            const QImage image = renderIcon(c.style, DriveKind::ssd, tint, 100);
            const auto expected = [&](const Probe& probe, const QColor& colour) {
                return probe.flat ? colour : shadeAt(colour, probe.k, probe.top, probe.bottom, probe.at.y());
            };
            expectColour(image, c.housing.at, expected(c.housing, *c.housing.colour), name.c_str());
            if (tint)
                expectColour(image, c.tagged.at, expected(c.tagged, roseTint), name.c_str());
        }
    }
}

TEST(DriveIcon, LoopHoleShowsTheWindow)
{
    // Box 80 × 56 at (10, 22), the hole 16.5 × 11 at (17, 29).
    for (const Appearance a : {Appearance::light, Appearance::dark}) {
        const QImage image = renderIcon(IconStyle::sandiskPortable, DriveKind::ssd, roseTint, 100, a);
        expectColour(image, {25, 34}, appearancePalette(a).color(QPalette::Window),
                     a == Appearance::dark ? "dark" : "light");
    }
}

// Pixels of the box well clear of the body's rounded outline stay empty: the hatch keeps inside
// the corners.
TEST(DriveIcon, HatchesStayInsideRoundedCorners)
{
    struct Case {
        IconStyle style;
        qreal w, h, radius;
        bool left;
    } cases[] = {
        {IconStyle::myPassport, 0.86, 0.6, 0.08, true},
        {IconStyle::wdBlack, 0.86, 0.6, 0.07, false},
    };
    const qreal s = 400;
    for (const Case& c : cases) {
        const QImage image = renderIcon(c.style, DriveKind::ssd, std::nullopt, s);
        const QRectF box(QPointF(s / 2, s / 2) - QPointF(c.w * s, c.h * s) / 2, QSizeF(c.w * s, c.h * s));
        const QPainterPath body = continuousRoundedRect(box, c.radius * s);
        // The outline's outer half and the antialiasing: 3.5 pixels.
        const qreal clear = 3.5;
        int checked = 0;
        const qreal side = c.radius * s * continuousCornerExtent;
        const int x0 = int(c.left ? box.left() : box.right() - side);
        for (int y = int(box.top()); y < int(box.bottom()); ++y) {
            for (int x = x0; x < int(x0 + side); ++x) {
                const QRectF around = QRectF(x, y, 1, 1).adjusted(-clear, -clear, clear, clear);
                if (body.intersects(around))
                    continue;
                ++checked;
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << c.style.rawValue() << " " << x << "," << y;
            }
        }
        EXPECT_GT(checked, 20) << c.style.rawValue();
    }
}

// At 16 points the floors take over; drawn at ratio 4 so that a point is four pixels.
TEST(DriveIcon, FloorsHoldAtSixteen)
{
    const auto draw = [](IconStyle style, std::optional<QColor> tint) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(4);
        image.fill(Qt::transparent);
        QPainter p(&image);
        DriveIcon::paint(p, QRectF(0, 0, 16, 16), DriveKind::ssd, style, tint, false,
                         appearancePalette(Appearance::light));
        return image;
    };
    // The crucialX rim keeps 1 point (0.48 without its floor): about four pixels of pure tag
    // colour across the left edge (x = 1.92 points).
    const QImage crucial = draw(IconStyle::crucialX, QColor(0, 255, 0));
    int rim = 0;
    for (int x = 0; x < 20; ++x) {
        const QColor c = crucial.pixelColor(x, 32);
        rim += c.green() > 200 && c.red() < 80 ? 1 : 0;
    }
    EXPECT_GE(rim, 3);

    // Each gdrive vent keeps 0.8 points (0.21 without): the left group, centred 0.37 W left of
    // the middle, is mostly dark across its 4.16 points.
    const QImage gdrive = draw(IconStyle::gdrive, std::nullopt);
    const qreal centre = 4 * (8 - 0.37 * 0.92 * 16);
    const int body = qGray(gdrive.pixel(32, 32));
    int dark = 0;
    for (int x = int(centre - 9); x <= int(centre + 9); ++x)
        dark += qGray(gdrive.pixel(x, 32)) < body * 0.8 ? 1 : 0;
    EXPECT_GE(dark, 8);
}

TEST(DriveIcon, GlowOnlyWhenConnectedAndCachedByShape)
{
    const qreal s = 40;
    const qreal margin = DriveIcon::glowReach(s);
    EXPECT_GE(margin, DriveIconGlow::wideRadius(s));
    const QImage offline = renderIcon(IconStyle::t7, DriveKind::ssd, std::nullopt, s, Appearance::light, false, margin);
    EXPECT_EQ(qAlpha(offline.pixel(int(margin / 2), int(margin + s / 2))), 0);

    const int before = DriveIconGlow::made();
    const QImage online = renderIcon(IconStyle::t7, DriveKind::ssd, std::nullopt, s, Appearance::light, true, margin);
    EXPECT_EQ(DriveIconGlow::made(), before + 1);
    // Just beside the box (its left edge is 0.1 s into the frame): the glow in the online colour;
    // the image's rim is clear (the reach holds the whole glow).
    const QColor glow = online.pixelColor(int(margin + 0.1 * s) - 1, int(margin + s / 2));
    EXPECT_GT(glow.alpha(), 60);
    const QColor green = ThemeColors::current().online.resolve(Appearance::light);
    EXPECT_NEAR(glow.greenF(), green.greenF(), 0.02);
    for (int i = 0; i < online.width(); ++i) {
        ASSERT_EQ(qAlpha(online.pixel(i, 0)), 0);
        ASSERT_EQ(qAlpha(online.pixel(0, i)), 0);
    }
    // Another tint and the other appearance reuse the shape.
    renderIcon(IconStyle::t7, DriveKind::ssd, roseTint, s, Appearance::dark, true, margin);
    EXPECT_EQ(DriveIconGlow::made(), before + 1);
    renderIcon(IconStyle::t7, DriveKind::ssd, roseTint, s + 1, Appearance::dark, true, margin);
    EXPECT_EQ(DriveIconGlow::made(), before + 2);
}

TEST(DriveIcon, ViewKeepsTheGlowMarginOnlineOrNot)
{
    DriveIconView view;
    view.setIconSize(56);
    view.setIcon(DriveKind::ssd, IconStyle::t7, std::nullopt, false);
    const QSize offline = view.sizeHint();
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Samsung T7"));
    view.setIcon(DriveKind::ssd, IconStyle::t7, std::nullopt, true);
    EXPECT_EQ(view.sizeHint(), offline);
    EXPECT_GE(offline.width(), 56 + 2 * DriveIconGlow::wideRadius(56));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Samsung T7, connected"));
}

TEST(DriveIcon, ImageKeys)
{
    struct Case {
        DriveKind kind;
        IconStyle style;
        std::optional<QString> colour;
        const char* key;
    } cases[] = {
        {DriveKind::ssd, IconStyle::t7, QStringLiteral("rose"), "ssd|t7|rose"},
        {DriveKind::hdd, IconStyle::auto_, std::nullopt, "hdd|auto|"},
        {DriveKind::ssd, IconStyle::auto_, std::nullopt, "ssd|auto|"},
        {DriveKind::hdd, IconStyle::cfexpress, QStringLiteral("no-such-colour"), "hdd|cfexpress|no-such-colour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveIcon::imageKey(c.kind, c.style, c.colour), QString::fromLatin1(c.key));
}

TEST(DriveIcon, ImageIsRenderedOncePerKeyAndAppearance)
{
    const std::optional<QString> id = QStringLiteral("rose");
    const int before = DriveIcon::imageRenders();
    const QIcon first = DriveIcon::image(DriveKind::ssd, IconStyle::sandiskPortable, id, roseTint, Appearance::light);
    EXPECT_EQ(DriveIcon::imageRenders(), before + 1);
    const QIcon again = DriveIcon::image(DriveKind::ssd, IconStyle::sandiskPortable, id, roseTint, Appearance::light);
    EXPECT_EQ(DriveIcon::imageRenders(), before + 1);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());

    const QIcon dark = DriveIcon::image(DriveKind::ssd, IconStyle::sandiskPortable, id, roseTint, Appearance::dark);
    EXPECT_EQ(DriveIcon::imageRenders(), before + 2);
    EXPECT_NE(dark.cacheKey(), first.cacheKey());
    const QImage light1 = first.pixmap(QSize(30, 30), 1.0).toImage();
    const QImage dark1 = dark.pixmap(QSize(30, 30), 1.0).toImage();
    EXPECT_EQ(light1.size(), QSize(30, 30));
    EXPECT_NE(light1, dark1); // the loop hole shows each window

    // Sharp at ratio 2: a 60-pixel image of its own, not the small one enlarged.
    const QPixmap sharp = first.pixmap(QSize(30, 30), 2.0);
    EXPECT_EQ(sharp.size(), QSize(60, 60));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(30, 30));
}

} // namespace

namespace {

// What a drawing looks like through the image kept per device size, against the vectors drawn
// straight onto the device, at a whole and at a fractional position and at ratio 2.
TEST(DriveIcon, KeptDrawingMatchesTheVectors)
{
    for (const IconStyle style : {IconStyle::auto_, IconStyle::myPassport, IconStyle::crucialX, IconStyle::seagate}) {
        for (const QPointF at : {QPointF(3, 4), QPointF(3.5, 4.25)}) {
            for (const qreal ratio : {1.0, 2.0}) {
                const auto draw = [&](bool kept) {
                    QImage image(int(70 * ratio), int(70 * ratio), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::transparent);
                    QPainter p(&image);
                    const QRectF frame(at, QSizeF(56, 56));
                    if (kept)
                        DriveIcon::paint(p, frame, DriveKind::ssd, style, roseTint, false,
                                         appearancePalette(Appearance::light));
                    else
                        DriveIcon::paintDrawing(p, frame, DriveKind::ssd, style, roseTint,
                                                appearancePalette(Appearance::light).color(QPalette::Window));
                    return image;
                };
                const QImage kept = draw(true);
                const QImage vectors = draw(false);
                int worst = 0;
                for (int y = 0; y < kept.height(); ++y) {
                    for (int x = 0; x < kept.width(); ++x) {
                        const QRgb a = kept.pixel(x, y), b = vectors.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    }
                }
                EXPECT_LE(worst, 2) << style.rawValue() << " at " << at.x() << "," << at.y() << " ratio " << ratio;
                // A second paint comes from the kept image and gives the same pixels.
                EXPECT_EQ(draw(true), kept);
            }
        }
    }
}

} // namespace
