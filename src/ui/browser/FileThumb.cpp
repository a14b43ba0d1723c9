/*
 * Paints an entry's thumbnail or icon, and fetches missing thumbnails in a separate step. paint()
 * only looks in the cache and notes a miss in m_missed; request(), called later with the ids on
 * screen, turns the notes into requests; answered() stores the image and emits arrived, so that
 * the view can paint again. The slots carry this state from one step to the next and belong to one
 * drive at a time.
 */
#include "ui/browser/FileThumb.h"

#include "core/AppState.h"
#include "ui/kit/FileIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <type_traits>

FileThumb::FileThumb(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&state, &AppState::thumbsVersionChanged, this, &FileThumb::thumbnailsChanged);
}

void FileThumb::paint(QPainter& painter, const QRectF& square, const Drive& drive, const Entry& entry,
                      const std::optional<std::string>& path)
{
    // Folders never get a picture.
    if (entry.isDir || !path) {
        paintIcon(painter, square, entry);
        return;
    }
    // Slots are keyed by entry id alone, so those of another drive must go before an equal id
    // could show its picture.
    if (!m_drive || m_drive->id != drive.id) {
        clear();
        m_drive = drive;
    }
    Slot& slot = m_slots[entry.id];
    slot.path = *path;
    // A miss leaves `shown` alone, so an older picture is still painted below. An entry already
    // asked for at this version is not noted again, even if the answer held no image.
    if (std::optional<QImage> cached = m_state.thumbnailImage(drive, *path)) {
        slot.shown = std::move(*cached);
    } else if (slot.askedAt != m_state.thumbsVersion()) {
        m_missed.insert(entry.id);
    }
    if (slot.shown.isNull()) {
        paintIcon(painter, square, entry);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (square.size() * ratio).toSize();
    // Scaled again only when the size in device pixels or the source image changes: a square of
    // 160 at ratio 2 needs a picture fitted into 320 × 320 pixels.
    if (slot.fittedFor != pixels || slot.fittedFrom != slot.shown.cacheKey()) {
        QImage fitted = slot.shown.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        slot.fitted = QPixmap::fromImage(std::move(fitted));
        slot.fittedFor = pixels;
        slot.fittedFrom = slot.shown.cacheKey();
    }
    paintPicture(painter, square, slot.fitted);
}

namespace {

// Fitted into the square, centred, its corners rounded in proportion to the square.
template <typename Picture>
void paintFittedPicture(QPainter& painter, const QRectF& square, const Picture& picture, const QSizeF& size)
{
    // A 200 × 100 picture in a square of 160 is drawn 160 × 80 with corners of radius 10; in
    // squares under 16 the radius stays at 1.
    const QSizeF fitted = size.scaled(square.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(square.center());
    const qreal radius = std::max(square.width() * 0.0625, 1.0);
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps whatever clip the painter came with; replacing it could let the picture
    // spill outside.
    painter.setClipPath(clip, Qt::IntersectClip);
    if constexpr (std::is_same_v<Picture, QPixmap>)
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    else
        painter.drawImage(target, picture);
    painter.restore();
}

} // namespace

void FileThumb::paintPicture(QPainter& painter, const QRectF& square, const QPixmap& picture)
{
    paintFittedPicture(painter, square, picture, QSizeF(picture.size()) / picture.devicePixelRatio());
}

void FileThumb::paintPicture(QPainter& painter, const QRectF& square, const QImage& picture)
{
    paintFittedPicture(painter, square, picture, QSizeF(picture.size()));
}

void FileThumb::paintIcon(QPainter& painter, const QRectF& square, const Entry& entry)
{
    fileIcon(entry).paint(&painter, square.toAlignedRect());
}

void FileThumb::request(const std::set<int64_t>& onScreen)
{
    // Entries that left the screen are forgotten: their requests are given up (the reads are
    // skipped) and their pictures let go.
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (onScreen.contains(it->first)) {
            ++it;
            continue;
        }
        // The QPointer does not own the context, so it has to be deleted before its slot goes.
        delete it->second.context;
        it = m_slots.erase(it);
    }
    const int64_t version = m_state.thumbsVersion();
    // The notes are taken out as a whole: one skipped below comes back only when its entry is
    // painted and misses the cache again.
    const std::set<int64_t> missed = std::exchange(m_missed, {});
    if (!m_drive)
        return;
    for (const int64_t id : missed) {
        const auto it = m_slots.find(id);
        if (it == m_slots.end() || !onScreen.contains(id) || it->second.askedAt == version)
            continue;
        Slot& slot = it->second;
        delete slot.context;
        // The version is kept in the slot against asking twice, and travels with the callback so
        // that answered() can tell an outdated answer.
        slot.askedAt = version;
        slot.context = new QObject(this);
        ++m_requestsMade;
        m_state.requestThumbnail(*m_drive, slot.path, slot.context,
                                 [this, id, version](std::optional<QImage> image) { answered(id, version, image); });
    }
}

void FileThumb::answered(int64_t entryId, int64_t version, const std::optional<QImage>& image)
{
    const auto it = m_slots.find(entryId);
    if (it == m_slots.end())
        return;
    Slot& slot = it->second;
    // The context goes once the answer is in; the coordinator no longer holds it.
    if (slot.context)
        slot.context->deleteLater();
    slot.context = nullptr;
    // Asked for before the thumbnails changed: the entry asks again at its next showing.
    if (version != m_state.thumbsVersion())
        return;
    // An answer without an image empties `shown`, which brings the icon back; askedAt stops
    // further requests until the version changes.
    slot.shown = image ? *image : QImage();
    emit arrived(entryId);
}

void FileThumb::clear()
{
    for (auto& [id, slot] : m_slots)
        delete slot.context;
    m_slots.clear();
    m_missed.clear();
}

// A slot has a context from its request until the answer comes or the request is given up, so the
// live contexts are the open requests.
int FileThumb::unanswered() const
{
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(),
                                          [](const auto& slot) { return !slot.second.context.isNull(); }));
}
