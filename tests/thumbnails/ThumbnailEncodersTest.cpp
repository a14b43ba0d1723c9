#include "thumbnails/ThumbnailEncoders.h"

#include "thumbnails/HeicCodec.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// However loaded the machine, an answer comes long before this.
constexpr std::chrono::milliseconds patient = std::chrono::minutes(10);

// Soft shapes and grain: something an encoder has real work on.
QImage encodersPicture(int width, int height, QImage::Format format, int alpha = 255)
{
    QImage image(width, height, format);
    image.fill(QColor(70, 120, 190, alpha));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 180, 40, alpha));
    painter.drawEllipse(QRect(width / 5, height / 4, width / 2, height / 2));
    painter.end();
    for (int y = 0; y < height; y += 3) {
        for (int x = (y / 3) % 2; x < width; x += 4)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 128, alpha));
    }
    return image;
}

struct Picture {
    const char* what;
    QImage image;
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.what;
}

class ThumbnailEncodersPictures : public testing::TestWithParam<Picture> { };

TEST_P(ThumbnailEncodersPictures, TheProgramGivesTheBytesOfAnEncodeInThisProcess)
{
    ThumbnailEncoders::Options options;
    ASSERT_FALSE(options.program.empty()) << "the build makes the encoder program";
    options.answerTimeout = patient;
    ThumbnailEncoders encoders(options);
    const QImage& image = GetParam().image;
    const std::optional<QByteArray> here = HeicCodec::encode(image);
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(encoders.encode(image), here);
    EXPECT_EQ(encoders.programsStarted(), 1);
    EXPECT_EQ(encoders.encodedHere(), 0);
    const QImage decoded = HeicCodec::decode(*encoders.encode(image));
    EXPECT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded.hasAlphaChannel(), HeicCodec::hasTransparency(image));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ThumbnailEncodersPictures,
    testing::Values(Picture{"an opaque picture", encodersPicture(256, 171, QImage::Format_RGB32)},
                    Picture{"a picture with clear areas", encodersPicture(200, 200, QImage::Format_ARGB32, 90)},
                    Picture{"an alpha channel that is all opaque", encodersPicture(128, 96, QImage::Format_ARGB32)},
                    Picture{"one pixel", encodersPicture(1, 1, QImage::Format_RGB32)},
                    Picture{"an odd thin strip", encodersPicture(511, 3, QImage::Format_RGB888)}));

TEST(ThumbnailEncoders, AProgramIsEndedAfterItsImagesAndTheNextOneTakesOver)
{
    ThumbnailEncoders::Options options;
    options.imagesPerProgram = 2;
    options.answerTimeout = patient;
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(160, 120, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(encoders.encode(image), expected) << i;
    EXPECT_EQ(encoders.programsStarted(), 3);
    EXPECT_EQ(encoders.encodedHere(), 0);
}

TEST(ThumbnailEncoders, AnImageIsStillEncodedWhenTheProgramCannotTakeIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Never reads its input nor answers: the deadline ends the exchange.
    const QString silent = dir.filePath(QStringLiteral("silent"));
    {
        QFile script(silent);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 600\n");
    }
    QFile::setPermissions(silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Program {
        const char* what;
        std::string path;
        int started;
    };
    const std::vector<Program> programs = {
        {"a program that ends at once", "/bin/true", 1},
        {"a program that answers something else (its input)", "/bin/cat", 1},
        {"a program that never answers", silent.toStdString(), 1},
        {"no program where one was named", dir.filePath(QStringLiteral("missing")).toStdString(), 0},
        {"no program named", "", 0},
    };
    const QImage image = encodersPicture(300, 200, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    for (const Program& program : programs) {
        ThumbnailEncoders::Options options;
        options.program = program.path;
        options.answerTimeout = std::chrono::milliseconds(300);
        ThumbnailEncoders encoders(options);
        EXPECT_EQ(encoders.encode(image), expected) << program.what;
        EXPECT_EQ(encoders.encodedHere(), 1) << program.what;
        EXPECT_EQ(encoders.programsStarted(), program.started) << program.what;
    }
}

TEST(ThumbnailEncoders, AProgramThatFailsEveryTimeIsGivenUpAfterThreeTries)
{
    ThumbnailEncoders::Options options;
    options.program = "/bin/true";
    options.answerTimeout = patient;
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(64, 48, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(encoders.encode(image), expected) << i;
    EXPECT_EQ(encoders.programsStarted(), 3);
    EXPECT_EQ(encoders.encodedHere(), 6);
}

TEST(ThumbnailEncoders, ANullImageHasNoEncoding)
{
    ThumbnailEncoders encoders;
    EXPECT_EQ(encoders.encode(QImage()), std::nullopt);
    EXPECT_EQ(encoders.programsStarted(), 0);
}

} // namespace
