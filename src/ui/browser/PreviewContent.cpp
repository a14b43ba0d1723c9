/*
 * Turns a resolved preview into a picture or text, taking the open file first and the stored
 * thumbnail when the file gives neither. With nothing decoded the result stays empty, and the
 * caller has to show an icon.
 */
#include "ui/browser/PreviewContent.h"

#include "platform/TypeRegistry.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"

#include <QByteArray>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

std::optional<QString> PreviewContent::readText(int fd)
{
    QByteArray bytes(textLimit, Qt::Uninitialized);
    qint64 got = 0;
    while (got < textLimit) {
        // Reads at a given offset, so the descriptor's own position neither matters nor moves; a
        // short read simply goes round again.
        const ssize_t n = ::pread(fd, bytes.data() + got, std::size_t(textLimit - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    if (bytes.contains('\0'))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

bool PreviewContent::fitInto(QImage& image, QSize area)
{
    if (image.isNull())
        return false;
    if (image.width() > area.width() || image.height() > area.height())
        image = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The pixel of slack takes in sides lost to rounding. For an area of 640 x 480, a 640 x 300
    // picture gives true and a 300 x 200 one, which is never enlarged, gives false.
    return image.width() >= area.width() - 1 || image.height() >= area.height() - 1;
}

PreviewContent PreviewContent::decode(const QuickLook::Preview& preview, QSize area, const TypeRegistry& types)
{
    area = area.expandedTo(QSize(1, 1));
    // The decoders bound the longer side; the fit below bounds each side.
    const int px = std::max(area.width(), area.height());
    PreviewContent content;
    if (preview.folder) {
        content.folder = true;
        return content;
    }
    if (preview.liveFile && *preview.liveFile && preview.type) {
        const int fd = preview.liveFile->get();
        const std::string& type = *preview.type;
        if (types.isRawImage(type))
            content.image = ImageMakers::rawImage(fd, px);
        else if (types.conformsTo(type, TypeRegistry::BaseType::image))
            content.image = ImageMakers::photoImage(fd, px);
        else if (types.conformsTo(type, TypeRegistry::BaseType::text))
            content.text = readText(fd);
        // Empty text counts as content too, so an empty text file does not fall back to the
        // thumbnail.
        if (!content.image.isNull() || content.text) {
            content.reduced = fitInto(content.image, area);
            return content;
        }
    }
    if (preview.stored) {
        content.image = HeicCodec::decode(*preview.stored);
        content.reduced = fitInto(content.image, area);
    }
    return content;
}
