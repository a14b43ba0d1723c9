#include "ui/browser/PreviewContent.h"

#include "platform/TypeRegistry.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"

#include <QByteArray>

#include <unistd.h>

#include <cerrno>

std::optional<QString> PreviewContent::readText(int fd)
{
    QByteArray bytes(textLimit, Qt::Uninitialized);
    qint64 got = 0;
    while (got < textLimit) {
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

PreviewContent PreviewContent::decode(const QuickLook::Preview& preview, int px, const TypeRegistry& types)
{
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
        if (!content.image.isNull() || content.text)
            return content;
    }
    if (preview.stored)
        content.image = HeicCodec::decode(*preview.stored);
    return content;
}
