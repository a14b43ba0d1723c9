/*
 * Shows the browser's items as a painted grid and turns mouse input into selection, opening and
 * previews. Painting drives the loading: paintEvent first calls requestVisible, which fills
 * m_pictures from the shared cache or sends requests, and an answer repaints its tile. The
 * vertical scroll bar holds the scroll position; the grid is computed in content coordinates, and
 * offset() converts between these and the viewport's. Changes of folder, size or zoom go through
 * relayout, which sets the bar's range anew. The maps are keyed by entry id, and folderChanged
 * empties them.
 */
#include "ui/browser/GalleryView.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/GalleryPreview.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/FileIcon.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Pictures kept beyond the viewport, in rows above and below it.
constexpr int galleryKeptRows = 3;

} // namespace

GalleryView::GalleryView(AppState& state, DriveBrowser& browser, QWidget* parent)
        : QAbstractScrollArea(parent), m_state(state), m_browser(browser),
          m_nameHeight(std::ceil(2 * QFontMetricsF(nameFont()).lineSpacing())), m_hoverIn(new AnimatedReal(0, this)),
          m_hoverOut(new AnimatedReal(0, this)), m_scroll(new AnimatedReal(0, this))
{
    setObjectName(QStringLiteral("gallery"));
    setFrameShape(QFrame::NoFrame);
    // A click takes the keyboard from wherever it was (the search field), as a click in the list
    // does, so that the browser's keys act on the gallery; Tab passes it by. The click lands on the
    // viewport, which hands the focus on to the gallery.
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setFocusPolicy(Qt::ClickFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollIndicators::keep(this);
    connect(m_hoverIn, &AnimatedReal::changed, viewport(), qOverload<>(&QWidget::update));
    connect(m_hoverOut, &AnimatedReal::changed, viewport(), qOverload<>(&QWidget::update));
    // The animation only writes to the bar and never reads it back, so a scroll by wheel leaves
    // m_scroll at an old value. Code that starts an animation has to set its starting point first.
    connect(m_scroll, &AnimatedReal::changed, this,
            [this] { verticalScrollBar()->setValue(int(std::lround(m_scroll->value()))); });

    connect(&browser, &DriveBrowser::itemsChanged, this, &GalleryView::folderChanged);
    connect(&browser, &DriveBrowser::selectionChanged, this, &GalleryView::selectionChanged);
    connect(&state, &AppState::thumbsVersionChanged, this, &GalleryView::thumbsChanged);
    connect(&state.settings(), &Settings::valueChanged, this, [this](const QString& key) {
        if (key == DriveBrowser::scaleKey)
            zoomed();
    });
    m_refit.setSingleShot(true);
    m_refit.setInterval(refitPauseMs);
    // With the flag down, the repaint makes fitted() scale each picture whose size no longer
    // matches its box.
    connect(&m_refit, &QTimer::timeout, this, [this] {
        m_formerFits = false;
        viewport()->update();
    });
    relayout();
}

QFont GalleryView::nameFont()
{
    return Theme::font(11);
}

// Built anew on each call from the current width, scale and item count, so there is no stored grid
// to go stale. Code that uses it repeatedly keeps one copy for the length of its work.
GalleryGeometry GalleryView::geometry() const
{
    return GalleryGeometry(viewport()->width(), m_baseSide * m_browser.scale(), m_nameHeight, m_browser.itemCount());
}

qreal GalleryView::offset() const
{
    return verticalScrollBar()->value();
}

std::optional<QRectF> GalleryView::tileRect(int64_t entryId) const
{
    const std::optional<int> row = m_browser.row(entryId);
    if (!row)
        return std::nullopt;
    // From content to viewport coordinates: with the bar at 600, a tile at 900 in the content is
    // at 300 in the viewport. indexAt goes the other way.
    return geometry().tile(std::size_t(*row)).translated(0, -offset());
}

std::optional<std::size_t> GalleryView::indexAt(QPoint viewportPoint) const
{
    return geometry().indexAt(QPointF(viewportPoint) + QPointF(0, offset()));
}

void GalleryView::relayout()
{
    // The size setting is read at each layout, not followed.
    m_baseSide = GalleryGeometry::baseSide(ThumbnailSettings(m_state.settings()).size());
    const GalleryGeometry grid = geometry();
    QScrollBar* bar = verticalScrollBar();
    // Rounded up so the last fraction of a pixel can be reached: content of 2000.4 in a viewport
    // of 800 gives a maximum of 1201. Content shorter than the viewport gives 0, not a negative
    // range.
    bar->setRange(0, std::max(0, int(std::ceil(grid.contentHeight() - viewport()->height()))));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(int(grid.tileHeight() / 4));
    viewport()->update();
}

void GalleryView::zoomed()
{
    // Fitting every picture on screen anew, smoothly, takes longer than a frame; the frames of a
    // zoom draw the former fits scaled, and the pictures are fitted once the zoom rests.
    m_formerFits = true;
    // Starting a running timer restarts it, so zoom steps less than refitPauseMs apart keep
    // putting the refit off.
    m_refit.start();
    relayout();
}

void GalleryView::folderChanged()
{
    m_pictures.clear();
    m_names.clear();
    // With its token gone, an answer still on its way finds no match and is dropped. m_nextToken
    // is not reset, so an id asked for again cannot match an older request.
    m_asked.clear();
    m_askedAt.clear();
    m_hovered.reset();
    m_leaving.reset();
    m_scroll->moveTo(0, std::nullopt);
    relayout();
    // The bar may have been scrolled without m_scroll, so it is set directly as well.
    verticalScrollBar()->setValue(0);
}

void GalleryView::selectionChanged()
{
    // Comes before the early returns, since the highlight changes even when nothing has to scroll.
    viewport()->update();
    const std::vector<int64_t>& selection = m_browser.selection();
    if (!m_shownOnce || selection.empty())
        return;
    const std::optional<QRectF> tile = tileRect(selection.front());
    if (!tile)
        return;
    // The least scrolling that brings the tile into view.
    const qreal top = offset();
    qreal target = top;
    // The tile's rect is relative to the viewport, so its overhang is added to the present offset.
    // With the bar at 600 and a viewport 800 high, a tile ending at 860 gives 660 plus half the
    // padding.
    if (tile->top() < 0)
        target = top + tile->top() - GalleryGeometry::padding / 2;
    else if (tile->bottom() > viewport()->height())
        target = top + tile->bottom() - viewport()->height() + GalleryGeometry::padding / 2;
    // For the first and last rows the extra half padding can reach past the ends of the bar.
    target = std::clamp<qreal>(target, 0, verticalScrollBar()->maximum());
    // The bar takes whole pixels, so a smaller difference would start an animation that moves
    // nothing.
    if (std::lround(target) == std::lround(top))
        return;
    // Starts from where the bar is now, as m_scroll may still hold the end of an earlier
    // animation.
    m_scroll->moveTo(top, std::nullopt);
    m_scroll->moveTo(target, Theme::ease());
}

void GalleryView::thumbsChanged()
{
    // Tiles with a picture keep it; the others look again when next painted.
    viewport()->update();
}

QString GalleryView::tooltipText(const Entry& entry)
{
    // The conversion escapes markup, so a name such as <b>a</b>.txt shows as written, and the
    // resulting rich text lets a long name wrap.
    return Qt::convertFromPlainText(isolatedName(entry.name) + QStringLiteral(" · ") + SizeFormat::byteCount(entry.size),
                                    Qt::WhiteSpaceNormal);
}

QStringList GalleryView::nameLines(const QString& name, qreal width)
{
    return WrappedText::lines(name, nameFont(), width, 2, Qt::ElideMiddle);
}

QImage GalleryView::picture(int64_t entryId) const
{
    const auto found = m_pictures.find(entryId);
    return found == m_pictures.end() ? QImage() : found->second.image;
}

std::optional<int64_t> GalleryView::previewed() const
{
    // m_previewId is not cleared when the popup goes; the QPointer, null once the window is
    // destroyed, decides whether the id still counts.
    if (!m_preview)
        return std::nullopt;
    return m_previewId;
}

GalleryPreview* GalleryView::preview() const
{
    return m_preview ? m_preview->findChild<GalleryPreview*>() : nullptr;
}

void GalleryView::showPreview(const Entry& entry)
{
    if (m_preview)
        m_preview->close();
    auto* content = new GalleryPreview(m_state, m_browser.drive(), entry, m_browser.relativePath(entry), nullptr);
    auto* window = new BubbleWindow(content, this, BubbleWindow::Input::popup);
    m_preview = window;
    m_previewId = entry.id;
    // Under the gallery's top edge, its arrow pointing up at it, kept on the screen.
    const auto place = [this, window] {
        window->place(QRectF(mapToGlobal(QPointF(0, 0)), QSizeF(width(), 1)));
    };
    // A picture that arrives late changes the content's size, so the bubble is placed again. The
    // window is the connection's context, so the lambda, which holds its pointer, is not called
    // after it is destroyed.
    connect(content, &GalleryPreview::resized, window, place);
    place();
    window->show();
}

// Runs at every paint, so it has to be cheap for tiles already served: they are passed over before
// any path is made or the cache is consulted.
void GalleryView::requestVisible()
{
    const int64_t version = m_state.thumbsVersion();
    const auto [first, last] = geometry().rowsBetween(offset(), offset() + viewport()->height());
    const Drive& drive = m_browser.drive();
    for (std::size_t row = first; row < last; ++row) {
        const Entry& entry = m_browser.item(row);
        if (entry.isDir || m_pictures.contains(entry.id))
            continue;
        const auto asked = m_askedAt.find(entry.id);
        // An entry is asked for once per thumbnail version. Without this, a file whose answer was
        // empty would be requested again at every repaint; a new version lets it through again.
        if (asked != m_askedAt.end() && asked->second == version)
            continue;
        const std::optional<std::string> path = m_browser.relativePath(entry);
        if (!path)
            continue;
        // A picture still in the shared cache needs no read.
        if (std::optional<QImage> cached = m_state.thumbnailImage(drive, *path)) {
            // Drops the token of a request still under way, so its answer cannot replace this
            // picture later.
            m_asked.erase(entry.id);
            m_pictures[entry.id] = Picture{std::move(*cached), {}, {}};
            continue;
        }
        const uint64_t token = m_nextToken++;
        // Recorded before the request goes out, so the callback finds its token however soon it
        // runs. If an entry was asked with token 5 and again with 6, the answer to 5 is dropped
        // and the one to 6 counts.
        m_asked[entry.id] = token;
        m_askedAt[entry.id] = version;
        ++m_requestsMade;
        const int64_t id = entry.id;
        m_state.requestThumbnail(drive, *path, this, [this, id, token](std::optional<QImage> picture) {
            const auto current = m_asked.find(id);
            // An answer to an older request, or for a folder left since, is dropped.
            if (current == m_asked.end() || current->second != token)
                return;
            m_asked.erase(current);
            if (!picture || picture->isNull())
                return;
            m_pictures[id] = Picture{std::move(*picture), {}, {}};
            // Only this tile is repainted, at its place now, which may have moved since the
            // request; an entry no longer listed has none.
            if (const std::optional<QRectF> tile = tileRect(id))
                viewport()->update(tile->toAlignedRect());
            emit pictureArrived(id);
        });
    }
    keepNearby();
}

void GalleryView::keepNearby()
{
    const GalleryGeometry grid = geometry();
    const qreal margin = galleryKeptRows * (grid.tileHeight() + GalleryGeometry::rowSpacing);
    const auto [first, last] = grid.rowsBetween(offset() - margin, offset() + viewport()->height() + margin);
    // The range is half open, so last - first is the number of tiles it covers. Holding no more
    // pictures than that already bounds the memory, and the scan over the map is saved.
    if (m_pictures.size() <= last - first)
        return;
    std::erase_if(m_pictures, [&](const auto& picture) {
        const std::optional<int> row = m_browser.row(picture.first);
        return !row || std::size_t(*row) < first || std::size_t(*row) >= last;
    });
}

void GalleryView::paintEvent(QPaintEvent* event)
{
    m_shownOnce = true;
    QPainter painter(viewport());
    const Appearance appearance = appearanceOf(this);
    painter.fillRect(event->rect(), ThemeColors::current().bg.resolve(appearance));
    painter.setRenderHint(QPainter::Antialiasing);
    // Before the tiles are drawn, so pictures found in the cache show in this same paint, and
    // because keepNearby may erase entries of m_pictures that the drawing refers to.
    requestVisible();
    const GalleryGeometry grid = geometry();
    // In content coordinates, like the grid: with the bar at 600, a dirty strip from 100 to 200
    // covers 700 to 800. The painter is translated to match.
    const QRectF dirty = QRectF(event->rect()).translated(0, offset());
    const auto [first, last] = grid.rowsBetween(dirty.top(), dirty.bottom());
    const std::vector<int64_t>& selection = m_browser.selection();
    painter.translate(0, -offset());
    for (std::size_t row = first; row < last; ++row) {
        const QRectF tile = grid.tile(row);
        if (!tile.intersects(dirty))
            continue;
        const Entry& entry = m_browser.item(row);
        const bool selected = std::find(selection.begin(), selection.end(), entry.id) != selection.end();
        qreal hover = 0;
        // The hovered tile is tested first because both ids can be the same: when the pointer
        // leaves a tile for a gap and returns, m_leaving still names that tile.
        if (m_hovered == entry.id)
            hover = m_hoverIn->value();
        else if (m_leaving == entry.id)
            hover = m_hoverOut->value();
        paintTile(painter, grid, entry, tile, selected, hover);
    }
}

// The result is in device pixels: a 1500 × 1000 image in a 150 × 150 box fits as 150 × 100, which
// at a ratio of 2 becomes 300 × 200.
QSize GalleryView::fittedSize(const QImage& image, const QSizeF& box) const
{
    return (QSizeF(image.size()).scaled(box, Qt::KeepAspectRatio) * devicePixelRatioF()).toSize();
}

// The entry must be in m_pictures, as at() throws otherwise, and the reference returned lasts only
// as long as the entry does. A picture without any fit yet is fitted even during a zoom, since
// there is no former one to draw.
const QPixmap& GalleryView::fitted(int64_t entryId, const QSizeF& box)
{
    Picture& picture = m_pictures.at(entryId);
    const QSize size = fittedSize(picture.image, box);
    if (picture.fittedFor != size && !(m_formerFits && !picture.fitted.isNull())) {
        QImage scaled = picture.image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Makes the pixmap count in logical pixels when drawn, so 300 × 200 at a ratio of 2 covers
        // 150 × 100.
        scaled.setDevicePixelRatio(devicePixelRatioF());
        picture.fitted = QPixmap::fromImage(std::move(scaled));
        picture.fittedFor = size;
    }
    return picture.fitted;
}

// Wrapping text is too slow to repeat for each tile at each paint. One width serves the whole map,
// so a new width empties it; calls that alternate between widths would wrap every time.
const QStringList& GalleryView::namesOf(const Entry& entry, qreal width)
{
    if (width != m_namesWidth) {
        m_names.clear();
        m_namesWidth = width;
    }
    auto found = m_names.find(entry.id);
    if (found == m_names.end())
        found = m_names.emplace(entry.id, nameLines(isolatedName(entry.name), width)).first;
    return found->second;
}

// Draws from back to front: the plate, the picture or icon, then the name. Selection takes
// precedence over hover, so a selected tile shows no hover fade.
void GalleryView::paintTile(QPainter& painter, const GalleryGeometry& grid, const Entry& entry, const QRectF& tile,
                            bool selected, qreal hover)
{
    const Appearance appearance = appearanceOf(this);
    const QRectF box = grid.box(tile);
    const QColor highlight = palette().color(QPalette::Highlight);
    if (selected) {
        QColor fill = highlight;
        fill.setAlphaF(0.22f);
        painter.fillPath(continuousRoundedRect(box, 8), fill);
    } else if (hover > 0) {
        QColor fill = ThemeColors::current().panel.resolve(appearance);
        fill.setAlphaF(float(fill.alphaF() * hover));
        painter.fillPath(continuousRoundedRect(box, 8), fill);
    }
    const QRectF inner = box.adjusted(GalleryGeometry::boxPadding, GalleryGeometry::boxPadding,
                                      -GalleryGeometry::boxPadding, -GalleryGeometry::boxPadding);
    if (!entry.isDir && m_pictures.contains(entry.id)) {
        const QPixmap& picture = fitted(entry.id, inner.size());
        // Worked out for the present box, as during a zoom the pixmap may still have its former
        // size; comparing the two below tells which way to draw.
        const QSize size = fittedSize(m_pictures.at(entry.id).image, inner.size());
        QRectF target(QPointF(0, 0), QSizeF(size) / devicePixelRatioF());
        target.moveCenter(inner.center());
        SoftShadow::paintRoundedRect(painter, target, 4, 2, QPointF(0, 1), QColor(0, 0, 0, 46));
        // Keeps the rounded clip and the smoothing hint from reaching the name and the tiles
        // painted next.
        painter.save();
        painter.setClipPath(continuousRoundedRect(target, 4), Qt::IntersectClip);
        if (picture.size() == size) {
            painter.drawPixmap(target.topLeft(), picture);
        } else {
            // A fit to the former zoom, until the zoom rests.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
        }
        painter.restore();
    } else {
        const qreal half = grid.side / 2;
        QRectF icon(0, 0, half, half);
        icon.moveCenter(inner.center());
        fileIcon(entry).paint(&painter, icon.toAlignedRect());
    }

    const QRectF nameArea = grid.name(tile);
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    // Leaves 4 on each side, matching the left inset used when the lines are drawn and the 8 added
    // to the plate behind a selected name.
    const qreal textWidth = nameArea.width() - 8;
    const QStringList& lines = namesOf(entry, textWidth);
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (selected) {
        QRectF back(0, 0, std::min(widest, textWidth) + 8, lines.size() * metrics.lineSpacing());
        back.moveTop(nameArea.top());
        back.moveLeft(nameArea.center().x() - back.width() / 2);
        painter.fillPath(continuousRoundedRect(back, 4), highlight);
    }
    painter.setFont(font);
    painter.setPen(selected ? palette().color(QPalette::HighlightedText) : ThemeColors::current().text.resolve(appearance));
    qreal y = nameArea.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(nameArea.left() + 4, y, textWidth, metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += metrics.lineSpacing();
    }
}

void GalleryView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void GalleryView::scrollContentsBy(int, int)
{
    // Tiles are not child widgets that could be shifted, so the whole viewport is repainted, and
    // that paint also asks for pictures of the rows scrolled in.
    viewport()->update();
}

bool GalleryView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<std::size_t> index = indexAt(help->pos()))
            QToolTip::showText(help->globalPos(), tooltipText(m_browser.item(*index)), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    // The leave has no mouse move after it, so without this the last tile would stay highlighted.
    // The event still goes on to the base class.
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

void GalleryView::setHovered(std::optional<int64_t> id)
{
    if (id == m_hovered)
        return;
    if (m_hovered) {
        m_leaving = m_hovered;
        // The fade out starts at the strength the fade in had reached, so a tile left at 0.4 goes
        // from 0.4 to 0 without a jump. This has to read m_hoverIn before it is reset below. Only
        // one tile fades out at a time; an earlier one still fading loses its highlight at once.
        m_hoverOut->moveTo(m_hoverIn->value(), std::nullopt);
        m_hoverOut->moveTo(0, Theme::ease());
    }
    m_hovered = id;
    m_hoverIn->moveTo(0, std::nullopt);
    if (id)
        m_hoverIn->moveTo(1, Theme::ease());
    viewport()->update();
}

void GalleryView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<std::size_t> index = indexAt(event->position().toPoint());
    setHovered(index ? std::optional(m_browser.item(*index).id) : std::nullopt);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void GalleryView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // A click between tiles leaves the selection as it is.
    if (const std::optional<std::size_t> index = indexAt(event->position().toPoint()))
        m_browser.setSelection({m_browser.item(*index).id});
    event->accept();
}

void GalleryView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const std::optional<std::size_t> index = indexAt(event->position().toPoint());
    event->accept();
    if (!index)
        return;
    // A copy, so the entry stays usable whatever setSelection and open do to the browser's items.
    const Entry entry = m_browser.item(*index);
    // Qt sends the second press as a double click instead of a press, so mousePressEvent has not
    // seen this one; it may also be on another tile than the first.
    m_browser.setSelection({entry.id});
    if (entry.isDir)
        m_browser.open(entry);
    else
        showPreview(entry);
}

// The base class would scroll on the arrow and page keys; an ignored event passes to the parent
// widget instead.
void GalleryView::keyPressEvent(QKeyEvent* event)
{
    // The browser's keys, not the grid's.
    event->ignore();
}
