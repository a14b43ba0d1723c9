/*
 * Encodes and decodes HEIC through libheif, copying pixels between QImage and interleaved RGB or
 * RGBA planes. encode() lets hasTransparency() choose the channel count and collects the file in
 * memory. Both decoders check two sizes before pixels are decoded: the coded picture in
 * codedWithinBudget() and the announced size in decodeHandle(). decodeFile() reads through a
 * FileSource and may decode a stored thumbnail instead of the primary image. Failures come back as
 * a null image or nullopt.
 */
#include "thumbnails/HeicCodec.h"

#include "thumbnails/DecodeBudget.h"
#include "thumbnails/HevcPictureSize.h"

#include <libheif/heif.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// One overload for each libheif type, so HeifPtr picks the matching release function from the
// pointer it holds.
struct HeifDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
    void operator()(heif_image* i) const { heif_image_release(i); }
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
template <typename T>
using HeifPtr = std::unique_ptr<T, HeifDeleter>;

bool ok(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    // Appends rather than assigns, so the output may arrive in several pieces.
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The file behind libheif's reads: the caller's descriptor at our own position, with a cap on
// what may be read in all, so that boxes announcing gigabytes cost at most the cap.
struct FileSource {
    // Borrowed from the caller; nothing here closes it.
    int fd;
    int64_t size;
    int64_t position = 0;
    // Counts down over all reads of one file, so reading the same bytes twice costs twice.
    int64_t readLeft = DecodeBudget::readBytes;
};

int64_t sourcePosition(void* userdata)
{
    return static_cast<FileSource*>(userdata)->position;
}

int sourceRead(void* data, size_t size, void* userdata)
{
    auto* source = static_cast<FileSource*>(userdata);
    // The first test also bounds `size`, so the cast to int64_t in the second cannot overflow. At
    // position 900 of a 1000-byte file, a read of 200 is refused because only 100 bytes are left.
    if (size > uint64_t(source->readLeft) || int64_t(size) > source->size - source->position)
        return 1;
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own offset alone. Short reads go round again; 0 means that
        // the file ended earlier than its recorded size, and giving up then avoids an endless
        // loop.
        const ssize_t n = ::pread(source->fd, out + done, size - done, source->position + int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        done += std::size_t(n);
    }
    source->position += int64_t(size);
    source->readLeft -= int64_t(size);
    return 0;
}

int sourceSeek(int64_t position, void* userdata)
{
    auto* source = static_cast<FileSource*>(userdata);
    // The end itself is a valid position; only a read of one byte or more from there fails.
    if (position < 0 || position > source->size)
        return 1;
    source->position = position;
    return 0;
}

heif_reader_grow_status sourceGrow(int64_t targetSize, void* userdata)
{
    // The file is complete from the start, so there is nothing to wait for: a target is either
    // within it or beyond its end.
    return targetSize > static_cast<FileSource*>(userdata)->size ? heif_reader_grow_status_size_beyond_eof
                                                                 : heif_reader_grow_status_size_reached;
}

// The leading 1 is the version of libheif's reader interface, which these four callbacks fill.
constexpr heif_reader fileReader{1, &sourcePosition, &sourceRead, &sourceSeek, &sourceGrow};

// No side longer than this, whatever the area: libheif refuses it while reading the file.
constexpr int longestSide = 32768;

HeifPtr<heif_context> newContext()
{
    HeifPtr<heif_context> context(heif_context_alloc());
    if (context) {
        heif_context_set_maximum_image_size_limit(context.get(), longestSide);
        // Tiles on the calling thread: makers already run side by side, and every tile decoded
        // at once would hold its own buffers.
        heif_context_set_max_decoding_threads(context.get(), 0);
    }
    return context;
}

bool withinBudget(const heif_image_handle* handle)
{
    return DecodeBudget::fits(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

int longerSide(const heif_image_handle* handle)
{
    return std::max(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

QImage decodeHandle(const heif_image_handle* handle)
{
    // The size is the one the file announces; decoding is refused before anything is allocated
    // for an image beyond the budget.
    if (!withinBudget(handle))
        return {};
    // Chooses the chroma, the bytes per pixel and the QImage format below; the three must agree or
    // the row copy goes wrong.
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;

    heif_image* rawImage = nullptr;
    if (!ok(heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
        return {};
    HeifPtr<heif_image> decoded(rawImage);
    // The copy is sized from the decoded image, not from the handle, as these are the dimensions
    // its plane really has.
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const std::size_t rowBytes = std::size_t(width > 0 ? width : 0) * (alpha ? 4 : 3);
    // A stride shorter than a row would make the copy below read past the row, and past the plane
    // on the last one.
    if (!plane || width <= 0 || height <= 0 || stride < 0 || std::size_t(stride) < rowBytes)
        return {};

    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    // Copied row by row because each side pads its rows in its own way: 5 RGB pixels take 15
    // bytes, but QImage aligns the line to 16.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + std::size_t(y) * std::size_t(stride), rowBytes);
    return image;
}

HeifPtr<heif_image_handle> primaryHandle(heif_context* context)
{
    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context, &rawHandle)))
        return nullptr;
    return HeifPtr<heif_image_handle>(rawHandle);
}

HeifPtr<heif_image_handle> thumbnailHandle(const heif_image_handle* primary, heif_item_id id)
{
    heif_image_handle* rawThumb = nullptr;
    if (!ok(heif_image_handle_get_thumbnail(primary, id, &rawThumb)))
        return nullptr;
    return HeifPtr<heif_image_handle>(rawThumb);
}

// The stored thumbnail to decode instead of the primary image: the smallest at least `px` on its
// longer side; when the primary image is beyond the budget, else the largest there is.
std::optional<heif_item_id> chosenThumbnail(const heif_image_handle* primary, int px)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    // libheif may fill in fewer ids than were counted; the rest are cut off so that no zero id is
    // looked up.
    ids.resize(std::size_t(std::max(0, heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count))));
    struct Found {
        heif_item_id id = 0;
        int side = 0;
    };
    std::optional<Found> bigEnough;
    std::optional<Found> largest;
    for (const heif_item_id id : ids) {
        const HeifPtr<heif_image_handle> thumb = thumbnailHandle(primary, id);
        // Thumbnails beyond the budget are passed over, so they cannot displace one that can be
        // decoded.
        if (!thumb || !withinBudget(thumb.get()))
            continue;
        const Found found{id, longerSide(thumb.get())};
        // With sides 160, 320 and 512 and px 256, this settles on 320 while `largest` ends at 512.
        // With px 600 nothing is big enough, and 512 is used only if the primary image is beyond
        // the budget.
        if (found.side >= px && (!bigEnough || found.side < bigEnough->side))
            bigEnough = found;
        if (!largest || found.side > largest->side)
            largest = found;
    }
    if (bigEnough)
        return bigEnough->id;
    if (largest && !withinBudget(primary))
        return largest->id;
    // Tells decodeFile() to decode the primary image.
    return std::nullopt;
}

// Whether decoding item `id` allocates within the budget: the coded picture that the file's
// parameter sets give, which may be larger than the size it announces.
bool codedWithinBudget(const QByteArray& boxes, heif_item_id id)
{
    // A size that cannot be determined counts as beyond the budget.
    const auto coded = HevcPictureSize::codedPicture(boxes, id);
    return coded && *coded <= DecodeBudget::pixels;
}

} // namespace

namespace HeicCodec {

bool hasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // In this format alpha is the fourth byte of a pixel on any byte order, which the index below
    // depends on. An image whose alpha is 255 throughout counts as opaque, so encode() stores
    // three channels for it.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (line[4 * x + 3] != 255)
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> encode(const QImage& image, int quality, const EncoderTuning& tuning)
{
    if (image.isNull())
        return std::nullopt;
    const bool alpha = hasTransparency(image);
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    const std::size_t rowBytes = std::size_t(width) * (alpha ? 4 : 3);

    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_encoder* rawEncoder = nullptr;
    if (!ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
        return std::nullopt;
    HeifPtr<heif_encoder> encoder(rawEncoder);
    if (!ok(heif_encoder_set_lossy_quality(encoder.get(), quality)))
        return std::nullopt;
    // Applied after the quality. One name or value that the encoder rejects fails the whole
    // encoding instead of being skipped.
    for (const auto& [name, value] : tuning.parameters) {
        if (!ok(heif_encoder_set_parameter_string(encoder.get(), name.c_str(), value.c_str())))
            return std::nullopt;
    }

    heif_image* rawImage = nullptr;
    if (!ok(heif_image_create(width, height, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)))
        return std::nullopt;
    HeifPtr<heif_image> heifImage(rawImage);
    // 8 is the bit depth of each channel, matching the QImage formats chosen above.
    if (!ok(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8)))
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane || stride < 0 || std::size_t(stride) < rowBytes)
        return std::nullopt;
    // Strides may differ between the two images, so only the pixel bytes of each row are copied.
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + std::size_t(y) * std::size_t(stride), pixels.constScanLine(y), rowBytes);

    heif_image_handle* rawHandle = nullptr;
    // The encoded image is stored in the context, which is what gets written below; the handle is
    // held only to be released.
    if (!ok(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr, &rawHandle)))
        return std::nullopt;
    HeifPtr<heif_image_handle> handle(rawHandle);

    QByteArray bytes;
    heif_writer writer{1, &appendTo};
    // A write that reports success but delivers nothing is treated as a failure too.
    if (!ok(heif_context_write(context.get(), &writer, &bytes)) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const HeifPtr<heif_context> context = newContext();
    // libheif reads straight from `bytes`, so the buffer has to stay alive and unchanged as long
    // as the context does.
    if (!context ||
        !ok(heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), std::size_t(bytes.size()),
                                                       nullptr)))
        return {};
    heif_item_id id = 0;
    // Checked ahead of decodeHandle(), which sees only the announced size: a file may announce 512
    // × 512 and still carry a far larger coded picture.
    if (!ok(heif_context_get_primary_image_ID(context.get(), &id)) || !codedWithinBudget(bytes, id))
        return {};
    const HeifPtr<heif_image_handle> handle = primaryHandle(context.get());
    return handle ? decodeHandle(handle.get()) : QImage();
}

QImage decodeFile(int fd, int px)
{
    struct stat info { };
    // An empty file, or a descriptor such as a pipe that reports no size, ends here.
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0)
        return {};
    // Declared before the context so that it is destroyed after it: libheif keeps the pointer and
    // may read again while decoding.
    FileSource source{fd, int64_t(info.st_size)};
    const HeifPtr<heif_context> context = newContext();
    if (!context || !ok(heif_context_read_from_reader(context.get(), &fileReader, &source, nullptr)))
        return {};
    const HeifPtr<heif_image_handle> primary = primaryHandle(context.get());
    heif_item_id primaryId = 0;
    // The raw boxes are fetched separately from the descriptor, because codedWithinBudget() works
    // on their bytes and not on a libheif handle.
    const auto meta = HevcPictureSize::metaBox(fd);
    if (!primary || !meta || !ok(heif_context_get_primary_image_ID(context.get(), &primaryId)))
        return {};
    if (const auto thumbnail = chosenThumbnail(primary.get(), px)) {
        const HeifPtr<heif_image_handle> handle = thumbnailHandle(primary.get(), *thumbnail);
        // Once a thumbnail is chosen, its failure gives a null image; the primary image is not
        // tried in its place.
        return handle && codedWithinBudget(*meta, *thumbnail) ? decodeHandle(handle.get()) : QImage();
    }
    return codedWithinBudget(*meta, primaryId) ? decodeHandle(primary.get()) : QImage();
}

} // namespace HeicCodec
