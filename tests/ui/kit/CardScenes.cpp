// The memory-card drawings for the screenshot program.

#include "ui/shots/PaintedScene.h"
#include "ui/shots/Scene.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/IconDrawings.h"
#include "ui/kit/ThemeColors.h"

// Each card style from the drawing table at 16, 28 and 56 points, without a colour tag, tagged
// rose and tagged navy.
CK_SCENE(card_icons)
{
    // The rows below read this array by index up to a fixed 8, so a style added here appears only
    // once the row loop and the scene's height count it too.
    const IconStyle styles[] = {IconStyle::sandiskSSD, IconStyle::sd,        IconStyle::microSD, IconStyle::cf,
                                IconStyle::cfast,      IconStyle::cfexpress, IconStyle::xqd,     IconStyle::p2};
    const std::optional<QColor> tints[] = {std::nullopt, QColor(0xE2, 0x64, 0x5E), QColor(0x3B, 0x5B, 0xA6)};
    const char* tintNames[] = {"no tag", "rose", "navy"};
    const qreal sizes[] = {16, 28, 56};
    // Paired by index with the sizes above. Each cell is 8 points wider than its icon, so a
    // 28-point icon has 4 points free on either side.
    const qreal cells[] = {24, 36, 64};
    constexpr qreal nameWidth = 92, groupGap = 18, top = 28, rowHeight = 64;
    const qreal groupWidth = cells[0] + cells[1] + cells[2];
    // Three groups of 24 + 36 + 64 = 124 points give 92 + 372 + 36 + 12 = 512 across; eight rows
    // give 28 + 512 + 8 = 548 down.
    const QSize size(int(nameWidth + 3 * groupWidth + 2 * groupGap + 12), int(top + 8 * rowHeight + 8));

    // Captured by copy, arrays included, because the scene paints after this function has returned
    // and its locals are gone.
    return new PaintedScene(size, [=](QPainter& p, Appearance a) {
        const ThemeColors& colours = ThemeColors::current();
        p.setFont(Theme::font(11));
        p.setPen(colours.dim.resolve(a));
        for (int g = 0; g < 3; ++g) {
            p.drawText(QRectF(nameWidth + g * (groupWidth + groupGap), 6, groupWidth, 16), Qt::AlignCenter,
                       QString::fromLatin1(tintNames[g]));
        }
        for (int row = 0; row < 8; ++row) {
            const qreal y = top + row * rowHeight;
            p.setPen(colours.text.resolve(a));
            p.drawText(QRectF(8, y, nameWidth - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromLatin1(styles[row].rawValue().data(), int(styles[row].rawValue().size())));
            for (int g = 0; g < 3; ++g) {
                qreal x = nameWidth + g * (groupWidth + groupGap);
                for (int i = 0; i < 3; ++i) {
                    // Centred in its cell and in the row: a 16-point icon sits 4 points in and 24
                    // down.
                    const QRectF frame(x + (cells[i] - sizes[i]) / 2, y + (rowHeight - sizes[i]) / 2, sizes[i],
                                       sizes[i]);
                    // The sandiskSSD cut-out is filled with this background, so it has to match
                    // the appearance being painted.
                    IconDrawings::draw(p, styles[row], {frame, tints[g], false, colours.bg.resolve(a)});
                    x += cells[i];
                }
            }
        }
    });
}
