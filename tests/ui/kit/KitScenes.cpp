// Scenes of the interface kit for the screenshot program.

#include "ui/shots/PaintedScene.h"
#include "ui/shots/Scene.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Builds the sample pictures of the interface kit, each scene function returning a newly allocated
// object that the caller takes over. Four scenes give a PaintedScene a fixed size and a callback
// that draws with the painter and appearance it receives. The header scene instead assembles live
// widgets, because its pressed state comes from simulated mouse input. The two colour helpers look
// up the current theme on each call, so a callback resolves its colours for the appearance being
// painted.
QColor text(Appearance a)
{
    return ThemeColors::current().text.resolve(a);
}

QColor dim(Appearance a)
{
    return ThemeColors::current().dim.resolve(a);
}

} // namespace

// Four cards: at rest, hovered, selected, and both; then the same as rows.
CK_SCENE(tiles)
{
    return new PaintedScene(QSize(760, 380), [](QPainter& p, Appearance a) {
        const char* labels[] = {"at rest", "hovered", "selected", "selected + hovered"};
        for (int i = 0; i < 4; ++i) {
            // The index's two bits give the states: the remainder is hover and the quotient
            // selection. So 0 is (0, 0), 1 is (1, 0) hovered, 2 is (0, 1) selected and 3 is (1,
            // 1), matching the order of the labels.
            const Tile::Look look{qreal(i % 2), qreal(i / 2), a};
            const QRectF card(30 + i * 182, 30, 150, 190);
            Tile::paintBackground(p, card, 14, look);
            p.setPen(text(a));
            p.setFont(Theme::font(13, QFont::DemiBold));
            p.drawText(card, Qt::AlignCenter, QString::fromLatin1(labels[i]));
            // The border goes on after the background and the label, so neither can cover it.
            Tile::paintBorder(p, card, 14, look);

            // Two by two: index 3 lands at x 395, y 302 and ends at 730 by 342, inside the 760 by
            // 380 scene.
            const QRectF row(30 + (i % 2) * 365, 250 + (i / 2) * 52, 335, 40);
            Tile::paintBackground(p, row, 12, look);
            p.setPen(text(a));
            p.setFont(Theme::font(13));
            p.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(labels[i]));
            Tile::paintBorder(p, row, 12, look);
        }
    });
}

// The faint panel (plain and highlighted) and the two materials.
CK_SCENE(panel)
{
    return new PaintedScene(QSize(520, 200), [](QPainter& p, Appearance a) {
        paintPanelBackground(p, QRectF(20, 20, 230, 70), false, a);
        paintPanelBackground(p, QRectF(270, 20, 230, 70), true, a);
        p.setPen(text(a));
        p.setFont(Theme::font(13));
        p.drawText(QRectF(20, 20, 230, 70), Qt::AlignCenter, QStringLiteral("panel"));
        p.drawText(QRectF(270, 20, 230, 70), Qt::AlignCenter, QStringLiteral("panel, highlighted"));
        // Materials over a pattern, so their translucency shows.
        for (int x = 0; x < 520; x += 20)
            p.fillRect(QRectF(x, 110, 10, 90), ThemeColors::current().accent.resolve(a));
        // The stripes span y 110 to 200 and the materials 120 to 190, which leaves 10 px of bare
        // pattern above and below for comparison.
        paintBarBackground(p, QRectF(0, 120, 260, 70), a);
        p.fillRect(QRectF(260, 120, 260, 70), Materials::regular(a));
        // Both labels wait until the materials are down, or the fills would tint them.
        p.drawText(QRectF(0, 120, 260, 70), Qt::AlignCenter, QStringLiteral("bar material"));
        p.drawText(QRectF(260, 120, 260, 70), Qt::AlignCenter, QStringLiteral("regular material"));
    });
}

// A header with a count and buttons: plain, prominent, both disabled, and a pressed one.
CK_SCENE(header)
{
    auto* window = new QWidget;
    // Only the width is fixed; the height follows from the layout.
    window->setFixedWidth(640);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TechButton(QStringLiteral("Rescan")));
    row->addWidget(new TechButton(QStringLiteral("Add & Scan"), true));
    column->addWidget(new SectionHeader(QStringLiteral("My Drives"), 12, buttons));

    auto* disabled = new QWidget;
    auto* row2 = new QHBoxLayout(disabled);
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setSpacing(8);
    auto* plainOff = new TechButton(QStringLiteral("Eject"));
    plainOff->setEnabled(false);
    auto* prominentOff = new TechButton(QStringLiteral("Add & Scan"), true);
    prominentOff->setEnabled(false);
    row2->addWidget(plainOff);
    row2->addWidget(prominentOff);
    // Zero is passed as a real count, unlike the std::nullopt of the next header.
    column->addWidget(new SectionHeader(QStringLiteral("Disabled"), 0, disabled));

    auto* pressed = new QWidget;
    auto* row3 = new QHBoxLayout(pressed);
    row3->setContentsMargins(0, 0, 0, 0);
    row3->setSpacing(8);
    auto* plainDown = new TechButton(QStringLiteral("Browse"));
    auto* prominentDown = new TechButton(QStringLiteral("Scan"), true);
    row3->addWidget(plainDown);
    row3->addWidget(prominentDown);
    column->addWidget(new SectionHeader(QStringLiteral("Pressed"), std::nullopt, pressed));
    column->addWidget(new SectionHeader(QStringLiteral("No count, no trailing content")));

    // Shown before the presses, so that the layout has placed the buttons and each press lands at
    // its button's centre.
    window->show();
    // No release follows either press, which leaves both buttons held down when the window is
    // returned.
    QTest::mousePress(plainDown, Qt::LeftButton);
    QTest::mousePress(prominentDown, Qt::LeftButton);
    return window;
}

// Every glyph at 9, 12.5 and 17 px with its name, in three columns.
CK_SCENE(glyphs)
{
    const QStringList names = Glyphs::names();
    // Rounds up, so a remainder still gets a row: 10 names make 4 rows, filled as 4, 4 and 2.
    const int rows = (names.size() + 2) / 3;
    // Captures copies, since the callback outlives this function's locals.
    return new PaintedScene(QSize(3 * 250 + 20, rows * 26 + 20), [names, rows](QPainter& p, Appearance a) {
        p.setFont(Theme::font(11));
        for (int i = 0; i < names.size(); ++i) {
            // Fills down each column first: with 4 rows, index 5 goes to column 1, row 1. An empty
            // list gives 0 rows, but then the loop never divides by it.
            const qreal x = 10 + (i / rows) * 250;
            const qreal y = 10 + (i % rows) * 26;
            // Each size is centred on y + 8.5, the middle of the 17 px line, so its top is 8.5
            // less half its height.
            Glyphs::paint(p, QRectF(x, y + 8.5 - 4.5, 9, 9), names[i], text(a));
            Glyphs::paint(p, QRectF(x + 16, y + 8.5 - 6.25, 12.5, 12.5), names[i], text(a));
            Glyphs::paint(p, QRectF(x + 36, y + 0, 17, 17), names[i], text(a));
            p.setPen(dim(a));
            p.drawText(QRectF(x + 62, y, 190, 17), Qt::AlignVCenter | Qt::AlignLeft, names[i]);
        }
    });
}

// A column of numbers with equal digits, right-aligned, beside the proportional figures.
CK_SCENE(numbers)
{
    return new PaintedScene(QSize(300, 250), [](QPainter& p, Appearance a) {
        const char* values[] = {"0", "1", "11", "111", "1,111", "8,888", "12,345", "99,999", "101,010", "1.50 TB"};
        p.setPen(text(a));
        // The bound must match the number of values above.
        for (int i = 0; i < 10; ++i) {
            // The font is switched twice per row, as both columns draw the same string and differ
            // only in their digits.
            p.setFont(Theme::font(12, QFont::Normal, Theme::Digits::equal));
            p.drawText(QRectF(10, 10 + i * 23, 120, 20), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromLatin1(values[i]));
            p.setFont(Theme::font(12));
            p.drawText(QRectF(160, 10 + i * 23, 120, 20), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromLatin1(values[i]));
        }
    });
}
