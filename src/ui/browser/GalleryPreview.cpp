/*
 * Paints a file's picture or icon with two lines of text below it, in a widget that sizes itself
 * to them. The constructor takes the picture from the cache when it is there and otherwise asks
 * for it; the answer reaches setPicture, which swaps the picture in, resizes the widget and emits
 * resized. sizeHint and paintEvent rest on the same pictureSize, fonts and spacing and must change
 * together, or the text is painted outside the room counted for it.
 */
#include "ui/browser/GalleryPreview.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DateText.h"
#include "ui/kit/FileIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QFont previewNameFont()
{
    return Theme::font(13, QFont::DemiBold);
}

QFont previewDetailFont()
{
    return Theme::font(11);
}

constexpr qreal previewSpacing = 8;

} // namespace

GalleryPreview::GalleryPreview(AppState& state, const Drive& drive, const Entry& entry,
                               const std::optional<std::string>& path, QWidget* parent)
        : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("galleryPreview"));
    if (path && !entry.isDir) {
        if (std::optional<QImage> cached = state.thumbnailImage(drive, *path))
            m_picture = std::move(*cached);
    }
    // Still null here means the cache gave nothing to show. The answer may come after the preview
    // is gone, so the callback goes through a QPointer, which then reads null.
    if (path && !entry.isDir && m_picture.isNull()) {
        QPointer<GalleryPreview> self(this);
        state.requestThumbnail(drive, *path, this, [self](std::optional<QImage> picture) {
            if (self)
                self->setPicture(std::move(picture));
        });
    }
    resize(sizeHint());
}

void GalleryPreview::setPicture(std::optional<QImage> picture)
{
    // An empty answer leaves the icon and the size as they are, and resized is not emitted.
    if (!picture || picture->isNull())
        return;
    m_picture = std::move(*picture);
    // sizeHint depends on m_picture, so the picture is stored first; a receiver of resized finds
    // the new size already set.
    resize(sizeHint());
    update();
    emit resized();
}

QString GalleryPreview::detailsText(const Entry& entry)
{
    return SizeFormat::byteCount(entry.size) + QStringLiteral(" · ") + QString::fromStdString(entry.kindDesc) +
           QStringLiteral(" · ") + DateText::abbreviated(entry.modified);
}

QSizeF GalleryPreview::pictureSize() const
{
    if (m_picture.isNull())
        return QSizeF(iconSide, iconSide);
    // Small pictures are enlarged as well: 260 × 100 becomes 520 × 200, while 1000 × 1000 is held
    // by the height and becomes 420 × 420.
    return QSizeF(m_picture.size()).scaled(QSizeF(maxWidth, maxHeight), Qt::KeepAspectRatio);
}

QSize GalleryPreview::sizeHint() const
{
    const QSizeF picture = pictureSize();
    const QFontMetricsF name(previewNameFont());
    const QFontMetricsF details(previewDetailFont());
    // Only the name is capped: beside an icon, a name 900 wide with details 260 wide counts as
    // 520, and the widget becomes 548 wide with its padding.
    const qreal textWidth = std::max(std::min(name.horizontalAdvance(isolatedName(m_entry.name)), maxWidth),
                                     details.horizontalAdvance(detailsText(m_entry)));
    const qreal width = std::max({picture.width(), textWidth, 200.0}) + 2 * padding;
    const qreal height = picture.height() + previewSpacing + name.lineSpacing() + previewSpacing + details.lineSpacing() +
                         2 * padding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void GalleryPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Appearance appearance = appearanceOf(this);
    const QSizeF picture = pictureSize();
    const QRectF pictureRect(padding, padding, picture.width(), picture.height());
    if (m_picture.isNull()) {
        fileIcon(m_entry).paint(&painter, pictureRect.toAlignedRect());
    } else {
        painter.save();
        painter.setClipPath(continuousRoundedRect(pictureRect, 6));
        painter.drawImage(pictureRect, m_picture);
        painter.restore();
    }
    // Taken from the real width, not the hint, so both lines are cut to fit if the widget is given
    // another size.
    const qreal textWidth = width() - 2 * padding;
    qreal y = pictureRect.bottom() + previewSpacing;
    const QFontMetricsF name(previewNameFont());
    painter.setFont(previewNameFont());
    painter.setPen(ThemeColors::current().text.resolve(appearance));
    painter.drawText(QRectF(padding, y, textWidth, name.lineSpacing()), Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip,
                     name.elidedText(isolatedName(m_entry.name), Qt::ElideMiddle, textWidth));
    y += name.lineSpacing() + previewSpacing;
    const QFontMetricsF details(previewDetailFont());
    painter.setFont(previewDetailFont());
    painter.setPen(ThemeColors::current().dim.resolve(appearance));
    painter.drawText(QRectF(padding, y, textWidth, details.lineSpacing()), Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip,
                     details.elidedText(detailsText(m_entry), Qt::ElideRight, textWidth));
}
