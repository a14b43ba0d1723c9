/*
 * Paints one row of a folder column and gives its height. The column first sets the scale, drive,
 * marks and folder names; paint() then combines them with the model's entry and narrows the row's
 * area step by step: highlight, picture, chevron, and the name in what is left. The setters ask
 * for no repaint, so the caller has to.
 */
#include "ui/browser/FinderRow.h"

#include "core/LivePath.h"
#include "ui/browser/ColumnModel.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

FinderRow::FinderRow(FileThumb& thumbs, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_thumbs(thumbs)
{
    setScale(1.0);
}

void FinderRow::setScale(double scale)
{
    m_scale = scale;
    m_font = Theme::font(13 * scale);
    // The metrics must belong to the font paint() draws with, or names would be cut at the wrong
    // width.
    m_metrics = QFontMetricsF(m_font);
}

void FinderRow::setMarks(std::optional<int64_t> selected, bool active)
{
    m_selected = selected;
    m_active = active;
}

int FinderRow::rowHeight(double scale)
{
    // Rounded to whole pixels: at scale 1.25 the height is 27.5, which gives 28.
    return static_cast<int>(std::lround(22 * scale));
}

QSize FinderRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight(m_scale)};
}

void FinderRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ColumnModel*>(index.model());
    // Checked before entryAt(), so a row past the end of the listing paints nothing.
    if (!model || index.row() >= model->rowCount())
        return;
    const Entry& entry = model->entryAt(index.row());
    const bool selected = m_selected && *m_selected == entry.id;
    const QWidget* widget = option.widget;
    const QPalette& palette = option.palette;
    QColor text = palette.color(QPalette::Text);
    QColor chevron = ThemeColors::current().dim.resolve(palette);
    std::optional<QColor> fill;
    if (selected && m_active) {
        // The window's accent with its own text colour: white would not read on the green.
        fill = palette.color(QPalette::Highlight);
        text = chevron = palette.color(QPalette::HighlightedText);
    } else if (selected) {
        // The window's palette holds the accent as its highlight; the quiet grey is the appearance's.
        fill = appearancePalette(appearanceOf(widget)).color(QPalette::Highlight);
        text = ThemeColors::current().text.resolve(palette);
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF highlight = QRectF(option.rect).adjusted(outerPadding, 0, -outerPadding, 0);
    if (fill) {
        QPainterPath shape;
        shape.addRoundedRect(highlight, radius, radius);
        painter->fillPath(shape, *fill);
    }
    // For a folder's row from 0 to 239 at scale 1, the highlight spans 5 to 234 and this area 11
    // to 228. The picture then takes 11 to 27 and the chevron 218 to 228, which leaves 33 to 202
    // for the name.
    QRectF area = highlight.adjusted(innerPadding, 0, -innerPadding, 0);
    const qreal side = 16 * m_scale;
    const QRectF square(area.left(), area.center().y() - side / 2, side, side);
    // The thumbnail's key is made from the folder names followed by the entry's own name, so
    // setFolderNames() has to match the listing being painted.
    std::vector<std::string> names = m_folderNames;
    names.push_back(entry.name);
    m_thumbs.paint(*painter, square, m_drive, entry, LivePath::relative(names));
    area.setLeft(square.right() + 6);
    if (entry.isDir) {
        const qreal glyph = 10 * m_scale;
        const QRectF mark(area.right() - glyph, area.center().y() - glyph / 2, glyph, glyph);
        Glyphs::paint(*painter, mark, QStringLiteral("chevron.right"), chevron, QFont::DemiBold);
        // The flexible space before the chevron is at least 4 wide, with the stack's spacing around it.
        area.setRight(mark.left() - 6 - 4 - 6);
    }
    painter->setFont(m_font);
    painter->setPen(text);
    // In a very narrow row the space for the chevron can push the right edge past the left one, so
    // the width used for cutting stops at 0.
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      m_metrics.elidedText(ColumnModel::nameText(entry), Qt::ElideMiddle, std::max<qreal>(area.width(), 0)));
    painter->restore();
}
