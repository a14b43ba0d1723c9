#include "thumbnails/HeicCodec.h"

#include <QPainter>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Four flat quarters, so that colours survive 4:2:0 chroma away from the edges.
QImage quarters(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 30));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 40));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(40, 50, 210));
    return image;
}

void expectNear(QColor actual, QColor expected, int tolerance, const char* where)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << where;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << where;
}

TEST(HeicCodec, ARoundTripKeepsSizeAndColours)
{
    for (const QSize size : {QSize(256, 144), QSize(101, 57), QSize(1, 1)}) {
        const QImage original = quarters(size.width(), size.height());
        const auto heic = HeicCodec::encode(original);
        ASSERT_TRUE(heic.has_value()) << size.width();
        EXPECT_EQ(heic->mid(4, 8), QByteArray("ftypheic"));
        const QImage decoded = HeicCodec::decode(*heic);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), size);
        EXPECT_FALSE(decoded.hasAlphaChannel());
        if (size.width() < 64)
            continue;
        const int w = size.width();
        const int h = size.height();
        expectNear(decoded.pixelColor(w / 4, h / 4), QColor(220, 30, 30), 12, "red");
        expectNear(decoded.pixelColor(3 * w / 4, h / 4), QColor(30, 200, 40), 12, "green");
        expectNear(decoded.pixelColor(w / 4, 3 * h / 4), QColor(40, 50, 210), 12, "blue");
        expectNear(decoded.pixelColor(3 * w / 4, 3 * h / 4), Qt::white, 12, "white");
    }
}

// Smooth light, hard edges and fine grain, as a photo scaled down to a thumbnail.
QImage photoLike(int side)
{
    QImage image(side, side * 2 / 3, QImage::Format_RGB32);
    uint32_t grain = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            grain = grain * 1103515245u + 12345u;
            const int n = int((grain >> 16) % 13) - 6;
            const int edge = (x / 17 + y / 23) % 2 ? 60 : 0;
            line[x] = qRgb(std::clamp(x * 255 / side + n, 0, 255), std::clamp(y * 200 / side + edge + n, 0, 255),
                           std::clamp(120 + edge + n, 0, 255));
        }
    }
    return image;
}

double psnrOf(const QImage& original, const QImage& decoded)
{
    const QImage a = original.convertToFormat(QImage::Format_RGB888);
    const QImage b = decoded.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < 3 * a.width(); ++x) {
            const double d = double(a.constScanLine(y)[x]) - double(b.constScanLine(y)[x]);
            squares += d * d;
        }
    }
    const double mse = squares / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The thumbnails' cheaper settings give the picture x265's defaults give, at every stored size.
TEST(HeicCodec, TheThumbnailSettingsKeepThePictureOfX265sDefaults)
{
    for (const int side : {128, 256, 512}) {
        SCOPED_TRACE(side);
        const QImage original = photoLike(side);
        const auto thumbnail = HeicCodec::encode(original);
        const auto reference =
            HeicCodec::encode(original, HeicCodec::thumbnailQuality, HeicCodec::EncoderTuning::x265Defaults());
        ASSERT_TRUE(thumbnail && reference);
        const QImage decoded = HeicCodec::decode(*thumbnail);
        ASSERT_EQ(decoded.size(), original.size());
        EXPECT_GT(psnrOf(original, decoded), psnrOf(original, HeicCodec::decode(*reference)) - 0.5);
    }
}

TEST(HeicCodec, TransparencyIsKeptOnlyWhereThereIsSome)
{
    QImage clear(64, 32, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(32, 0, 32, 32, QColor(30, 60, 200));
    const auto heic = HeicCodec::encode(clear);
    ASSERT_TRUE(heic.has_value());
    const QImage decoded = HeicCodec::decode(*heic);
    ASSERT_TRUE(decoded.hasAlphaChannel());
    EXPECT_LT(decoded.pixelColor(8, 16).alpha(), 10);
    EXPECT_GT(decoded.pixelColor(56, 16).alpha(), 245);
    expectNear(decoded.pixelColor(56, 16), QColor(30, 60, 200), 12, "opaque half");

    // An alpha channel that is opaque everywhere is not stored.
    const auto opaque = HeicCodec::encode(quarters(64, 32, QImage::Format_ARGB32));
    ASSERT_TRUE(opaque.has_value());
    EXPECT_FALSE(HeicCodec::decode(*opaque).hasAlphaChannel());
    EXPECT_FALSE(HeicCodec::hasTransparency(quarters(8, 8, QImage::Format_ARGB32)));
    EXPECT_TRUE(HeicCodec::hasTransparency(clear));
}

TEST(HeicCodec, BytesThatAreNotAWholeImageGiveNoImage)
{
    const auto heic = HeicCodec::encode(quarters(128, 96));
    ASSERT_TRUE(heic.has_value());
    for (const QByteArray& bytes : {heic->left(heic->size() / 2), heic->left(heic->size() - 40), heic->left(40),
                                    QByteArray(), QByteArray(500, 'x')})
        EXPECT_TRUE(HeicCodec::decode(bytes).isNull()) << bytes.size();
}

TEST(HeicCodec, ANullImageIsNotEncoded)
{
    EXPECT_EQ(HeicCodec::encode(QImage()), std::nullopt);
}

// A libheif image of the pixels of `source`, 8-bit RGB.
heif_image* heifImage(const QImage& source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    return image;
}

QByteArray written(heif_context* context)
{
    QByteArray bytes;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    EXPECT_EQ(heif_context_write(context, &writer, &bytes).code, heif_error_Ok);
    return bytes;
}

TEST(HeicCodec, AvifIsDecodedToo)
{
    // An AVIF made with libheif's AV1 encoder, when this libheif has one.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "no AV1 encoder";
    }
    heif_image* image = heifImage(quarters(64, 48));
    heif_encoder_set_lossy_quality(encoder, 80);
    ASSERT_EQ(heif_context_encode_image(context, image, encoder, nullptr, nullptr).code, heif_error_Ok);
    const QByteArray avif = written(context);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);

    const QImage decoded = HeicCodec::decode(avif);
    ASSERT_EQ(decoded.size(), QSize(64, 48));
    expectNear(decoded.pixelColor(16, 12), QColor(220, 30, 30), 16, "red");
}

// A HEIC of a blue 640 × 480 picture that stores a red one as its 320 × 240 thumbnail, so that
// the colour tells which was decoded.
QByteArray withRedThumbnail()
{
    QImage blue(640, 480, QImage::Format_RGB32);
    blue.fill(QColor(40, 50, 210));
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 80);
    heif_image* primary = heifImage(blue);
    heif_image* thumbnail = heifImage(red);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, primary, encoder, nullptr, &handle).code, heif_error_Ok);
    EXPECT_EQ(heif_context_encode_thumbnail(context, thumbnail, handle, encoder, nullptr, 320, nullptr).code,
              heif_error_Ok);
    const QByteArray heic = written(context);
    heif_image_handle_release(handle);
    heif_image_release(thumbnail);
    heif_image_release(primary);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return heic;
}

TEST(HeicCodec, AFileGivesItsStoredThumbnailWhereOneServes)
{
    const QByteArray heic = withRedThumbnail();
    // The primary image announcing 16384 × 16384: beyond the budget.
    QByteArray huge = heic;
    for (qsizetype ispe = huge.indexOf("ispe"); ispe > 0; ispe = huge.indexOf("ispe", ispe + 4)) {
        if (huge.mid(ispe + 8, 4) == QByteArray("\0\0\x02\x80", 4)) {
            huge.replace(ispe + 8, 8, QByteArray("\0\0\x40\0\0\0\x40\0", 8));
        }
    }
    ASSERT_NE(huge, heic);
    struct Case {
        const char* what;
        QByteArray bytes;
        int px;
        QSize size;
        QColor colour;
    };
    const Case cases[] = {
        {"a thumbnail large enough", heic, 256, {320, 240}, QColor(220, 30, 30)},
        {"a thumbnail too small", heic, 512, {640, 480}, QColor(40, 50, 210)},
        {"a primary image beyond the budget: the thumbnail, however small", huge, 512, {320, 240}, QColor(220, 30, 30)},
    };
    for (const Case& c : cases) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.bytes);
        file.flush();
        const QImage image = HeicCodec::decodeFile(int(file.handle()), c.px);
        ASSERT_EQ(image.size(), c.size) << c.what;
        expectNear(image.pixelColor(c.size.width() / 2, c.size.height() / 2), c.colour, 16, c.what);
    }
    EXPECT_TRUE(HeicCodec::decode(huge).isNull()) << "decode() reads the primary image only";
}

} // namespace
