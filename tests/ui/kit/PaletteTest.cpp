#include "ui/kit/ColorMenuItems.h"
#include "ui/kit/ColorSwatchPicker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Palette, ColorOfAnId)
{
    const struct {
        std::optional<QString> id;
        std::optional<QRgb> rgb;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("ROSE"), std::nullopt},
        {QStringLiteral("Rose"), std::nullopt},
        {QStringLiteral("magenta"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("rose"), 0xE2645E},
        {QStringLiteral("stone"), 0xA8A197},
        {QStringLiteral("graphite"), 0x6D6D72},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> colour = Palette::color(c.id);
        ASSERT_EQ(colour.has_value(), c.rgb.has_value()) << c.id.value_or(QStringLiteral("(none)")).toStdString();
        if (c.rgb) {
            EXPECT_EQ(colour->rgba(), qRgb(qRed(*c.rgb), qGreen(*c.rgb), qBlue(*c.rgb)));
            EXPECT_EQ(colour->spec(), QColor::Rgb);
        }
    }
}

TEST(Palette, NameOfAnId)
{
    const struct {
        const char* id;
        const char* name;
    } cases[] = {
        {"graphite", "Graphite"}, {"rose", "Rose"},  {"teal", "Teal"}, {"stone", "Stone"},
        {"magenta", "Stone"},     {"Teal", "Stone"}, {"", "Stone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Palette::name(QString::fromLatin1(c.id)).toStdString(), c.name) << c.id;
}

TEST(Palette, TwentyFourSwatchesRowByRow)
{
    const std::vector<Palette::Swatch>& all = Palette::all();
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(all.front().id, QStringLiteral("rose"));
    EXPECT_EQ(all.back().id, QStringLiteral("graphite"));
    std::set<QString> ids;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, Palette::rows()[i / 12][i % 12].id);
        ids.insert(all[i].id);
        // Display names are the ids with a capital first letter.
        QString capital = all[i].id;
        capital[0] = capital[0].toUpper();
        EXPECT_EQ(Palette::name(all[i].id), capital);
    }
    EXPECT_EQ(ids.size(), 24u);
}

QRgb pixel(const QIcon& icon, int ratio, QPoint at)
{
    QImage image = icon.pixmap(QSize(16, 16), qreal(ratio)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(16, 16) * ratio);
    return image.pixel(at * ratio);
}

TEST(Palette, SwatchImageRingsOnlyTheSelection)
{
    for (const Appearance a : {Appearance::light, Appearance::dark}) {
        const QIcon plain = Palette::swatchImage(QStringLiteral("teal"), false, a);
        const QIcon ringed = Palette::swatchImage(QStringLiteral("teal"), true, a);
        EXPECT_EQ(plain.cacheKey(), Palette::swatchImage(QStringLiteral("teal"), false, a).cacheKey());
        EXPECT_NE(plain.cacheKey(), ringed.cacheKey());
        for (const int ratio : {1, 2}) {
            // The colour fills the middle; the ring lies in the outer 1.5 only when selected.
            EXPECT_EQ(pixel(plain, ratio, {8, 8}), qRgb(0x2C, 0x8A, 0x78));
            EXPECT_EQ(qAlpha(pixel(plain, ratio, {0, 8})), 0);
            const QRgb ring = pixel(ringed, ratio, {0, 8});
            EXPECT_GT(qAlpha(ring), 100);
            const QColor label = ThemeColors::current().text.resolve(a);
            EXPECT_NEAR(qRed(ring) * 255 / std::max(qAlpha(ring), 1), label.red(), 3);
        }
    }
}

class ColorMenu : public testing::Test {
protected:
    std::vector<ColorMenuSwatch*> swatches(QMenu& menu)
    {
        std::vector<ColorMenuSwatch*> found;
        for (ColorMenuSwatch* s : menu.findChildren<ColorMenuSwatch*>())
            found.push_back(s);
        return found;
    }
    QAction* defaultColor(QMenu& menu) { return menu.actions().value(0); }

    std::vector<std::optional<QString>> chosen;
    ColorMenuItems::OnSelect record = [this](const std::optional<QString>& id) { chosen.push_back(id); };
};

TEST_F(ColorMenu, SelectionShowsOnlyInItsSwatch)
{
    const struct {
        std::optional<QString> selection;
        bool defaultOn;
        std::optional<QString> ringed;
    } cases[] = {
        {QStringLiteral("teal"), false, QStringLiteral("teal")},
        {std::nullopt, true, std::nullopt},
        // An id the palette lacks: neither the toggle nor any swatch.
        {QStringLiteral("magenta"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        QMenu menu;
        ColorMenuItems::addTo(menu, c.selection, record);
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(defaultColor(menu)->text(), QStringLiteral("Default Color"));
        EXPECT_TRUE(defaultColor(menu)->isCheckable());
        EXPECT_EQ(defaultColor(menu)->isChecked(), c.defaultOn);
        const auto all = swatches(menu);
        ASSERT_EQ(all.size(), 24u);
        int ringedCount = 0;
        for (ColorMenuSwatch* s : all) {
            const bool ringed = c.ringed == s->id();
            EXPECT_EQ(s->ringed(), ringed) << s->id().toStdString();
            EXPECT_EQ(s->image().cacheKey(), Palette::swatchImage(s->id(), ringed, Appearance::light).cacheKey());
            EXPECT_EQ(s->toolTip(), Palette::name(s->id()));
            EXPECT_EQ(s->accessibleName(), Palette::name(s->id()));
            EXPECT_EQ(s->sizeHint(), QSize(16, 16));
            ringedCount += s->ringed();
        }
        EXPECT_EQ(ringedCount, c.ringed ? 1 : 0);
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ColorMenu, DefaultColorReportsOnlyWhenSwitchedOn)
{
    QMenu on;
    ColorMenuItems::addTo(on, std::nullopt, record);
    defaultColor(on)->trigger();
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(defaultColor(on)->isChecked());

    QMenu off;
    ColorMenuItems::addTo(off, QStringLiteral("teal"), record);
    defaultColor(off)->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::nullopt);
}

TEST_F(ColorMenu, ChoosingASwatchReportsItOnceAndClosesTheMenuChain)
{
    QMenu parent;
    parent.addAction(QStringLiteral("Open"));
    QMenu* colours = parent.addMenu(QStringLiteral("Color"));
    ColorMenuItems::addTo(*colours, QStringLiteral("teal"), record);
    parent.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    colours->popup(QPoint(200, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(colours));

    ColorMenuSwatch* navy = nullptr;
    for (ColorMenuSwatch* s : swatches(*colours)) {
        if (s->id() == QLatin1String("navy"))
            navy = s;
    }
    ASSERT_NE(navy, nullptr);
    QTest::mouseClick(navy, Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], QStringLiteral("navy"));
    EXPECT_FALSE(colours->isVisible());
    EXPECT_FALSE(parent.isVisible());
}

TEST(ColorSwatchPicker, ClickWritesTheSelectionAndMovesTheRing)
{
    ColorSwatchPicker picker;
    QSignalSpy changed(&picker, &ColorSwatchPicker::selectionChanged);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_NE(picker.button(std::nullopt), nullptr);
    EXPECT_TRUE(picker.button(std::nullopt)->ringed());
    EXPECT_EQ(picker.button(std::nullopt)->toolTip(), QStringLiteral("Default"));
    EXPECT_EQ(picker.button(QStringLiteral("navy"))->toolTip(), QStringLiteral("Navy"));
    EXPECT_EQ(picker.button(QStringLiteral("navy"))->accessibleName(), QStringLiteral("Navy"));

    QTest::mouseClick(picker.button(QStringLiteral("navy")), Qt::LeftButton);
    EXPECT_EQ(picker.selection(), QStringLiteral("navy"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<std::optional<QString>>(), QStringLiteral("navy"));
    EXPECT_TRUE(picker.button(QStringLiteral("navy"))->ringed());
    EXPECT_FALSE(picker.button(std::nullopt)->ringed());

    // The caller's own value is shown without being reported back; an unknown id marks nothing.
    picker.setSelection(QStringLiteral("magenta"));
    EXPECT_EQ(changed.size(), 1);
    for (const Palette::Swatch& s : Palette::all())
        EXPECT_FALSE(picker.button(s.id)->ringed());
    EXPECT_FALSE(picker.button(std::nullopt)->ringed());

    QTest::mouseClick(picker.button(std::nullopt), Qt::LeftButton);
    EXPECT_EQ(picker.selection(), std::nullopt);
    EXPECT_EQ(changed.size(), 2);
}

TEST(ColorSwatchPicker, SwatchesOfBothRowsLineUp)
{
    ColorSwatchPicker picker;
    picker.adjustSize();
    const QWidget* rose = picker.button(QStringLiteral("rose"));
    const QWidget* wine = picker.button(QStringLiteral("wine"));
    const QWidget* orange = picker.button(QStringLiteral("orange"));
    EXPECT_EQ(rose->x(), wine->x());
    // 18 pt squares 6 apart, each button carrying 2 of ring on every side.
    EXPECT_EQ(rose->size(), QSize(22, 22));
    EXPECT_EQ(orange->x() - rose->x(), 18 + 6);
    EXPECT_EQ(wine->y() - rose->y(), 18 + 6);
    EXPECT_EQ(picker.button(std::nullopt)->x() + 24, rose->x());
}

} // namespace
