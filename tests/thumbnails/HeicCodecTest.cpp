#include "thumbnails/HeicCodec.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <libheif/heif.h>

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

TEST(HeicCodec, AvifIsDecodedToo)
{
    // An AVIF made with libheif's AV1 encoder, when this libheif has one.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "no AV1 encoder";
    }
    const QImage source = quarters(64, 48).convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 48, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 48; ++y)
        std::memcpy(plane + y * stride, source.constScanLine(y), 64 * 3);
    heif_encoder_set_lossy_quality(encoder, 80);
    ASSERT_EQ(heif_context_encode_image(context, image, encoder, nullptr, nullptr).code, heif_error_Ok);
    QByteArray avif;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    ASSERT_EQ(heif_context_write(context, &writer, &avif).code, heif_error_Ok);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);

    const QImage decoded = HeicCodec::decode(avif);
    ASSERT_EQ(decoded.size(), QSize(64, 48));
    expectNear(decoded.pixelColor(16, 12), QColor(220, 30, 30), 16, "red");
}

} // namespace
