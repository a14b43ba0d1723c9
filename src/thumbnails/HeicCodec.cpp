#include "thumbnails/HeicCodec.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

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
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

namespace HeicCodec {

bool hasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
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
    for (const auto& [name, value] : tuning.parameters) {
        if (!ok(heif_encoder_set_parameter_string(encoder.get(), name.c_str(), value.c_str())))
            return std::nullopt;
    }

    heif_image* rawImage = nullptr;
    if (!ok(heif_image_create(width, height, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)))
        return std::nullopt;
    HeifPtr<heif_image> heifImage(rawImage);
    if (!ok(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8)))
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane || stride < 0 || std::size_t(stride) < rowBytes)
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + std::size_t(y) * std::size_t(stride), pixels.constScanLine(y), rowBytes);

    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr, &rawHandle)))
        return std::nullopt;
    HeifPtr<heif_image_handle> handle(rawHandle);

    QByteArray bytes;
    heif_writer writer{1, &appendTo};
    if (!ok(heif_context_write(context.get(), &writer, &bytes)) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context)
        return {};
    // libheif's own size limit stays in force: it refuses images larger than it allows before
    // anything is allocated for them.
    if (!ok(heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), std::size_t(bytes.size()),
                                                       nullptr)))
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context.get(), &rawHandle)))
        return {};
    HeifPtr<heif_image_handle> handle(rawHandle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    heif_image* rawImage = nullptr;
    if (!ok(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
        return {};
    HeifPtr<heif_image> decoded(rawImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const std::size_t rowBytes = std::size_t(width > 0 ? width : 0) * (alpha ? 4 : 3);
    if (!plane || width <= 0 || height <= 0 || stride < 0 || std::size_t(stride) < rowBytes)
        return {};

    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + std::size_t(y) * std::size_t(stride), rowBytes);
    return image;
}

} // namespace HeicCodec
