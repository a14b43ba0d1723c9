// The drive icons and file-type icons for the screenshot program.

#include "ui/shots/PaintedScene.h"
#include "ui/shots/Scene.h"

#include "catalog/Entry.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/FileIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

namespace {

constexpr qreal rowHeight = 76;
constexpr qreal nameWidth = 150;

struct IconRow {
    IconStyle style;
    DriveKind kind;
};

// One row per icon style, except that the automatic style gets two, one for each drive kind named
// here.
std::vector<IconRow> rows()
{
    std::vector<IconRow> all{{IconStyle::auto_, DriveKind::hdd}, {IconStyle::auto_, DriveKind::ssd}};
    for (const IconStyle style : IconStyle::allCases()) {
        // The automatic style already has its two rows at the top; without this test it would
        // appear a third time.
        if (style.value() != IconStyle::auto_)
            all.push_back({style, DriveKind::ssd});
    }
    return all;
}

// Column by column: size, tint, online.
struct Column {
    qreal size;
    std::optional<QColor> tint;
    bool online;
};

const Column columns[] = {
    {16, std::nullopt, false},
    {28, std::nullopt, false},
    {56, std::nullopt, false},
    {56, QColor::fromRgb(0xE2645E), false}, // rose
    {56, QColor::fromRgb(0x3B5BA6), false}, // navy
    {56, QColor::fromRgb(0x6D6D72), false}, // graphite
    {28, std::nullopt, true},
    {56, std::nullopt, true},
};

} // namespace

// Every style: 16, 28 and 56 untinted; 56 in rose, navy and graphite; 28 and 56 connected; the
// 30-point menu image; then the file icons of a few types.
CK_SCENE(drive_icons)
{
    const std::vector<IconRow> all = rows();
    // 40 for the column heads, 76 per icon row and 90 for the file icons: 10 rows would give 40 +
    // 760 + 90 = 890.
    const qreal height = 40 + all.size() * rowHeight + 90;
    // The list is captured by value because the painting may run after this function has returned
    // and its local is gone.
    return new PaintedScene(QSize(1000, int(height)), [all](QPainter& p, Appearance a) {
        const QPalette palette = appearancePalette(a);
        const QColor text = ThemeColors::current().text.resolve(a);
        const QColor dim = ThemeColors::current().dim.resolve(a);
        p.setFont(Theme::font(11));
        const char* heads[] = {"16", "28", "56", "rose", "navy", "graphite", "28 on", "56 on", "image"};
        qreal x = nameWidth;
        p.setPen(dim);
        // Nine heads for eight columns plus the menu image. At 90 apart the last cell ends at 150
        // + 9 * 90 = 960, inside the width of 1000.
        for (int i = 0; i < 9; ++i) {
            p.drawText(QRectF(x, 8, 90, 24), Qt::AlignCenter, QString::fromLatin1(heads[i]));
            x += 90;
        }
        qreal y = 40;
        for (const IconRow& row : all) {
            p.setPen(text);
            QString name = QString::fromLatin1(row.style.rawValue().data(), qsizetype(row.style.rawValue().size()));
            if (row.style.value() == IconStyle::auto_)
                name += row.kind == DriveKind::hdd ? QStringLiteral(" (hdd)") : QStringLiteral(" (ssd)");
            p.drawText(QRectF(12, y, nameWidth - 12, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
            x = nameWidth;
            for (const Column& c : columns) {
                // Centres the icon in its 90-wide cell: size 28 in the first row's second column
                // (x = 240, y = 40) starts at 240 + 45 - 14 = 271 and 40 + 38 - 14 = 64.
                const QRectF frame(x + 45 - c.size / 2, y + rowHeight / 2 - c.size / 2, c.size, c.size);
                DriveIcon::paint(p, frame, row.kind, row.style, c.tint, c.online, palette);
                x += 90;
            }
            const QIcon image = DriveIcon::image(row.kind, row.style, std::nullopt, std::nullopt, a);
            // x has moved past the eight columns to 870, so the 30-point image starts at 900 and
            // is centred at 915, the middle of its cell.
            image.paint(&p, QRectF(x + 30, y + rowHeight / 2 - 15, 30, 30).toRect());
            y += rowHeight;
        }

        struct File {
            const char* label;
            std::optional<std::string> uti;
            bool isDir;
        };
        const File files[] = {
            {"folder", std::nullopt, true},        {"JPEG", "image/jpeg", false},
            {"MP4", "video/mp4", false},           {"MP3", "audio/mpeg", false},
            {"text", "text/plain", false},         {"ZIP", "application/zip", false},
            {"dyn.ext.3fr", "dyn.ext.3fr", false}, {"unknown", "x-unknown/never", false},
        };
        // y already points below the last icon row. Eight files at 100 apart start at 20, so the
        // last cell starts at 720.
        x = 20;
        for (const File& f : files) {
            Entry e;
            e.uti = f.uti;
            e.isDir = f.isDir;
            fileIcon(e).paint(&p, QRectF(x + 29, y + 10, 32, 32).toRect());
            p.setPen(dim);
            p.drawText(QRectF(x, y + 46, 90, 20), Qt::AlignCenter, QString::fromLatin1(f.label));
            x += 100;
        }
    });
}
