#include "thumbnails/ImageMakers.h"

#include "platform/FileBeneath.h"
#include "thumbnails/DecodeBudget.h"
#include "thumbnails/FreedesktopThumbnails.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/RawFileStream.h"
#include "thumbnails/ScaleImage.h"
#include "thumbnails/bridge/FirstFrame.h"
#include "thumbnails/bridge/R3DRules.h"
#include "thumbnails/bridge/VideoFirstFrame.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>
#include <libraw/libraw.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace ImageMakers {

namespace {

constexpr int videoTimeBudgetMs = 8000;
// A camera's embedded preview is a few megabytes; a file announcing more is not read for one.
constexpr int64_t largestRawPreview = DecodeBudget::bytes / 4;
// JPEG decodes straight to a scaled size (down to 1/8 on each side), so its allocation stays far
// below its stored size; its time still grows with the stored size.
constexpr int64_t jpegBudgets = 8;

// Raster formats only: Qt's SVG reader would render other files that an SVG names.
bool isRasterFormat(const QByteArray& format)
{
    static const QByteArrayList raster = {"jpeg", "jpg", "png", "gif", "bmp", "tif", "tiff", "webp", "pbm",
                                          "pgm",  "ppm", "xbm", "xpm", "ico", "cur", "tga",  "wbmp", "icns"};
    return raster.contains(format.toLower());
}

bool isHeif(int fd)
{
    uint8_t head[64];
    ssize_t n;
    do {
        n = ::pread(fd, head, sizeof head, 0);
    } while (n < 0 && errno == EINTR);
    return n >= 12 && heif_check_filetype(head, int(n)) == heif_filetype_yes_supported;
}

// Reads an image from `device`, decoded at no more than px on its longer side where the format
// can, turned by its orientation tag when `autoTransform`.
QImage readScaled(QIODevice* device, int px, bool autoTransform)
{
    QImageReader reader(device);
    reader.setAutoTransform(autoTransform);
    // A format that cannot tell its size in advance is held to the budget by this alone.
    reader.setAllocationLimit(DecodeBudget::allocationLimitMb);
    const QByteArray format = reader.format();
    if (!isRasterFormat(format))
        return {};
    // size() is the stored size, before any turn; scaling happens before the turn too. Formats
    // that scale while decoding still decode every stored pixel (PNG row by row): the stored size
    // is held to the budget before anything is decoded.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const bool jpeg =
            format.compare("jpeg", Qt::CaseInsensitive) == 0 || format.compare("jpg", Qt::CaseInsensitive) == 0;
        if (!DecodeBudget::fits(stored.width(), stored.height(), jpeg ? jpegBudgets : 1))
            return {};
        reader.setScaledSize(fittedSize(stored, px));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return scaleImage(image, px, 1.0);
}

QImage turnedByFlip(const QImage& image, int flip)
{
    switch (flip) {
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 5:
        return image.transformed(QTransform().rotate(-90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    default:
        return image;
    }
}

struct RawProcessedFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

QImage bitmapImage(const uint8_t* data, std::size_t length, int width, int height, int colors)
{
    if (colors != 3 || width <= 0 || height <= 0 || std::size_t(width) * std::size_t(height) * 3 > length)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::copy_n(data + std::size_t(y) * std::size_t(width) * 3, std::size_t(width) * 3, image.scanLine(y));
    return image;
}

QImage rawPreview(LibRaw& raw, int px)
{
    // What the file announces, before LibRaw allocates for it.
    const libraw_thumbnail_t& announced = raw.imgdata.thumbnail;
    if (announced.tlength == 0 || int64_t(announced.tlength) > largestRawPreview ||
        (announced.twidth > 0 && announced.theight > 0 && !DecodeBudget::fits(announced.twidth, announced.theight)))
        return {};
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0)
        return {};
    QImage image;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        QByteArray bytes = QByteArray::fromRawData(thumb.thumb, qsizetype(thumb.tlength));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The raw's own orientation counts, not a tag the preview may carry.
        image = readScaled(&buffer, px, false);
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        image = scaleImage(bitmapImage(reinterpret_cast<const uint8_t*>(thumb.thumb), thumb.tlength, thumb.twidth,
                                       thumb.theight, thumb.tcolors),
                           px, 1.0);
    }
    return image.isNull() ? image : turnedByFlip(image, raw.imgdata.sizes.flip);
}

QImage rawRender(LibRaw& raw, int px)
{
    if (!DecodeBudget::fits(raw.imgdata.sizes.raw_width, raw.imgdata.sizes.raw_height))
        return {};
    raw.imgdata.params.half_size = 1;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, RawProcessedFree> processed(raw.dcraw_make_mem_image(&error));
    if (!processed || processed->type != LIBRAW_IMAGE_BITMAP || processed->bits != 8)
        return {};
    // Rendered images come out turned already.
    return scaleImage(
        bitmapImage(processed->data, processed->data_size, processed->width, processed->height, processed->colors), px,
        1.0);
}

QImage r3dImage(int fd, int px)
{
    if (r3d_init(R3DRules::privateLibraryFolder().c_str()) != 0)
        return {};
    // The SDK opens clips by path: the descriptor's own, so it reads the file that was opened
    // safely.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    float aspect = 1.0f;
    if (r3d_first_frame(path.c_str(), px, &pixels, &width, &height, &aspect) != 0 || !pixels)
        return {};
    QImage image;
    if (width > 0 && height > 0) {
        // B, G, R, unused in memory: 0xffRRGGBB words on this little-endian machine.
        const QImage view(pixels, width, height, 4 * width, QImage::Format_RGB32);
        image = scaleImage(view.copy(), px, aspect);
    }
    r3d_free(pixels);
    return image;
}

} // namespace

QImage photoImage(int fd, int px)
{
    if (isHeif(fd))
        return scaleImage(HeicCodec::decodeFile(fd, px), px, 1.0);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return readScaled(&file, px, true);
}

QImage rawImage(int fd, int px)
{
    // Declared first: LibRaw reads from it until it is destroyed.
    RawFileStream stream(fd, DecodeBudget::readBytes);
    if (!stream.valid())
        return {};
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->imgdata.params.max_raw_memory_mb = DecodeBudget::allocationLimitMb;
    if (raw->open_datastream(&stream) != LIBRAW_SUCCESS)
        return {};
    QImage image = rawPreview(*raw, px);
    if (image.isNull())
        image = rawRender(*raw, px);
    return image;
}

QImage videoImage(int fd, const std::string& name, int px)
{
    const std::size_t dot = name.rfind('.');
    const QString extension =
        dot == std::string::npos ? QString() : QString::fromStdString(name.substr(dot + 1)).toLower();
    if (extension == QLatin1String("r3d") || extension == QLatin1String("nev"))
        return r3dImage(fd, px);

    const auto frame = VideoFirstFrame::fromDescriptor(fd, px, videoTimeBudgetMs);
    if (!frame)
        return {};
    // R, G, B, unused in memory.
    const QImage view(frame->pixels.get(), frame->width, frame->height, 4 * frame->width, QImage::Format_RGBX8888);
    QImage image = view.copy();
    // The display matrix turns counter-clockwise; the picture is turned back the other way, in
    // quarter turns, as players show it.
    const int quarterTurns = int(std::lround(frame->rotation / 90.0)) % 4;
    if (quarterTurns != 0)
        image = image.transformed(QTransform().rotate(-90.0 * quarterTurns));
    return image;
}

std::optional<QByteArray> makeThumbnail(const std::string& root, const MediaFile& file, int px, const Places& places,
                                        const Encode& encode)
{
    const auto encoded = [&](const QImage& image) { return encode ? encode(image) : HeicCodec::encode(image); };
    const FileDescriptor fd = FileBeneath::openRegularFile(root, file.path);
    struct stat info { };
    if (!fd || ::fstat(fd.get(), &info) != 0)
        return std::nullopt;
    QImage image;
    switch (file.kind.value()) {
    case MediaKind::photo:
        image = photoImage(fd.get(), px);
        break;
    case MediaKind::raw:
        image = rawImage(fd.get(), px);
        break;
    case MediaKind::video:
        image = videoImage(fd.get(), file.name, px);
        break;
    }
    // A made image whose encoding fails is not replaced by the cache's.
    if (!image.isNull())
        return encoded(image);
    const std::string cache =
        places.thumbnailCache.empty() ? FreedesktopThumbnails::cacheFolder() : places.thumbnailCache;
    image = FreedesktopThumbnails::lookup(root + "/" + file.path, int64_t(info.st_mtime), px, cache);
    if (image.isNull())
        return std::nullopt;
    return encoded(scaleImage(image, px, 1.0));
}

} // namespace ImageMakers
