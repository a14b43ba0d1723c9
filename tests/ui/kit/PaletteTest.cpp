#include "support/FailureBound.h"
#include "ui/kit/ColorMenuItems.h"
#include "ui/kit/ColorSwatchPicker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, failureBoundMs));
    colours->popup(QPoint(200, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(colours, failureBoundMs));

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

// A key as the window system delivers it: to the open menu's focus widget, else to the menu.
void menuKey(QMenu& menu, Qt::Key key)
{
    QWidget* target = menu.focusWidget() ? menu.focusWidget() : &menu;
    QTest::keyClick(target, key);
}

QString focusedSwatch(QMenu& menu)
{
    auto* swatch = qobject_cast<ColorMenuSwatch*>(QApplication::focusWidget());
    if (!swatch)
        swatch = qobject_cast<ColorMenuSwatch*>(menu.focusWidget());
    return swatch && swatch->hasFocus() ? swatch->id() : QString();
}

// The menu's swatches by keyboard alone: the menu's Up and Down reach a row at the column last
// used (at first the selection's), Left and Right move along it, Return or Space choose.
TEST_F(ColorMenu, SwatchesAreChosenByKeyboard)
{
    const struct {
        const char* name;
        std::optional<QString> selection;
        std::vector<Qt::Key> keys;
        QString focused; // after the keys, before the choice
        Qt::Key choose;
    } cases[] = {
        {"down to the selection's column", QStringLiteral("teal"), {Qt::Key_Down, Qt::Key_Down}, "mint",
         Qt::Key_Return},
        {"along the row and down", QStringLiteral("teal"),
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down}, "petrol", Qt::Key_Space},
        {"no selection starts at the first", std::nullopt, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "wine",
         Qt::Key_Return},
        {"the row's end holds", std::nullopt,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}, "amber", Qt::Key_Enter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen.clear();
        QMenu menu;
        ColorMenuItems::addTo(menu, c.selection, record);
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, failureBoundMs));
        for (const Qt::Key key : c.keys)
            menuKey(menu, key);
        EXPECT_EQ(focusedSwatch(menu), c.focused);
        EXPECT_TRUE(chosen.empty());
        menuKey(menu, c.choose);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], c.focused);
        EXPECT_FALSE(menu.isVisible());
    }

    // Up from a row gives the focus back to the menu's toggle.
    QMenu menu;
    ColorMenuItems::addTo(menu, std::nullopt, record);
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, failureBoundMs));
    menuKey(menu, Qt::Key_Down);
    menuKey(menu, Qt::Key_Down);
    ASSERT_EQ(focusedSwatch(menu), QStringLiteral("rose"));
    menuKey(menu, Qt::Key_Up);
    EXPECT_EQ(focusedSwatch(menu), QString());
    EXPECT_EQ(menu.activeAction(), defaultColor(menu));
}

// "Default Color" is ticked with a bare check mark while on and shows nothing while off: no box.
TEST_F(ColorMenu, DefaultColorShowsACheckMarkNotABox)
{
    const auto shot = [&](const std::optional<QString>& selection) {
        QMenu menu;
        ColorMenuItems::addTo(menu, selection, record);
        menu.popup(QPoint(40, 40));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu, failureBoundMs));
        const QRect item = menu.actionGeometry(defaultColor(menu));
        // The part of the item before its text, where the tick stands.
        // (Inside the menu's frame, which the first item's rect includes.)
        const QImage image = menu.grab(QRect(item.left() + 3, item.top() + 3, 22, item.height() - 4)).toImage();
        int ink = 0; // pixels that differ clearly from the menu's background
        int edgeInk = 0; // of those, on the border of a box around the tick
        const QRgb background = image.pixel(1, 1);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 40)
                    ++ink;
            }
        }
        // A check box's frame would run straight along a whole row of the area's middle.
        for (int y = 2; y < image.height() - 2; ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 20 ? run + 1 : 0;
                edgeInk = std::max(edgeInk, run);
            }
        }
        return std::pair(ink, edgeInk);
    };
    const auto [offInk, offRun] = shot(QStringLiteral("teal"));
    const auto [onInk, onRun] = shot(std::nullopt);
    EXPECT_EQ(offInk, 0);
    EXPECT_EQ(offRun, 0);
    EXPECT_GT(onInk, 8);
    EXPECT_LT(onRun, 6);
}

// The picker by keyboard: one tab stop, entered at the selection; arrows move along rows and keep
// the column between them; Return or Space choose; the edges hold the focus.
TEST(ColorSwatchPicker, ChosenByKeyboard)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* picker = new ColorSwatchPicker;
    auto* after = new QLineEdit;
    column->addWidget(before);
    column->addWidget(picker);
    column->addWidget(after);
    picker->setSelection(QStringLiteral("navy"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, failureBoundMs));
    QSignalSpy changed(picker, &ColorSwatchPicker::selectionChanged);
    const auto focused = [] {
        auto* button = qobject_cast<ColorSwatchButton*>(QApplication::focusWidget());
        return button ? button->id().value_or(QStringLiteral("none")) : QString();
    };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    before->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("navy"));

    const struct {
        Qt::Key key;
        const char* focused;
    } moves[] = {
        {Qt::Key_Left, "petrol"}, {Qt::Key_Up, "cyan"},   {Qt::Key_Up, "cyan"},     {Qt::Key_Right, "blue"},
        {Qt::Key_Down, "navy"},   {Qt::Key_Down, "navy"}, {Qt::Key_Left, "petrol"},
    };
    for (const auto& m : moves) {
        key(m.key);
        EXPECT_EQ(focused(), QString::fromLatin1(m.focused)) << m.key;
    }
    EXPECT_EQ(changed.size(), 0);
    key(Qt::Key_Space);
    EXPECT_EQ(picker->selection(), QStringLiteral("petrol"));
    EXPECT_TRUE(picker->button(QStringLiteral("petrol"))->ringed());
    // To the no-colour button: along the first row to its start, where Left holds.
    key(Qt::Key_Up);
    for (int i = 0; i < 9; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(focused(), QStringLiteral("none"));
    key(Qt::Key_Down); // nothing under it
    EXPECT_EQ(focused(), QStringLiteral("none"));
    key(Qt::Key_Return);
    EXPECT_EQ(picker->selection(), std::nullopt);
    ASSERT_EQ(changed.size(), 2);

    // The grid is one stop: Tab leaves it, and Shift-Tab comes back to the button last focused.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(focused(), QStringLiteral("none"));
}

// The focused swatch shows the kit's focus ring, the accent at 0.45 just beyond its edge, in the
// menu and in the picker alike; an unfocused one has none.
TEST_F(ColorMenu, AFocusedSwatchShowsTheFocusRing)
{
    const QColor accent(0x9C, 0xFF, 0x08);
    const auto ringAt = [&](QWidget* host, QWidget* swatch) {
        const QImage image = host->grab().toImage();
        // Just beyond the middle of the swatch's top edge, where the ring lies 1.5 out.
        const QPoint at = swatch->mapTo(host, QPoint(swatch->width() / 2, -1));
        return image.pixel(at);
    };
    const auto accentShare = [&](QRgb seen, QRgb without) {
        // How far the pixel moved from its ring-less self towards the accent, by the blue channel
        // (the accent's is nearly 0, the light backgrounds' nearly full).
        return double(qBlue(without) - qBlue(seen)) / std::max(1, qBlue(without) - accent.blue());
    };

    QMenu menu;
    ColorMenuItems::addTo(menu, QStringLiteral("teal"), record);
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, failureBoundMs));
    ColorMenuSwatch* rose = swatches(menu).front();
    ASSERT_EQ(rose->id(), QStringLiteral("rose"));
    const QRgb plain = ringAt(&menu, rose);
    menuKey(menu, Qt::Key_Down);
    menuKey(menu, Qt::Key_Down);
    menuKey(menu, Qt::Key_Left);
    menuKey(menu, Qt::Key_Left);
    menuKey(menu, Qt::Key_Left);
    menuKey(menu, Qt::Key_Left);
    menuKey(menu, Qt::Key_Left);
    ASSERT_EQ(focusedSwatch(menu), QStringLiteral("rose"));
    EXPECT_NEAR(accentShare(ringAt(&menu, rose), plain), 0.45, 0.08);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(10, 10, 10, 10);
    auto* picker = new ColorSwatchPicker;
    column->addWidget(picker);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, failureBoundMs));
    ColorSwatchButton* navy = picker->button(QStringLiteral("navy"));
    const QRgb bare = ringAt(&window, navy);
    navy->setFocus();
    EXPECT_NEAR(accentShare(ringAt(&window, navy), bare), 0.45, 0.08);
}

TEST(ColorSwatchPicker, ClickWritesTheSelectionAndMovesTheRing)
{
    ColorSwatchPicker picker;
    QSignalSpy changed(&picker, &ColorSwatchPicker::selectionChanged);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, failureBoundMs));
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
