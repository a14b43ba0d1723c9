/*
 * Tests the thumbnail makers end to end on photos, videos, raw files and the desktop's thumbnail
 * cache, and scaleImage and fileUri by themselves. Most tests write a file into a temporary
 * volume, have it made into a HEIC and decode that again to look at size and colour; road()
 * instead hands an open descriptor to a single decoder. A red block in one corner of a blue
 * picture shows how the picture was turned. Each test gets its own volume and cache folder, so no
 * entry carries over.
 */
#include "thumbnails/FreedesktopThumbnails.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"
#include "thumbnails/ScaleImage.h"

#include "DngFixture.h"
#include "FfmpegCommand.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blue with a red block in the top-left corner, so that a turn shows where that corner went.
QImage markedImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(QColor(20, 40, 220));
    // The painter is a temporary and ends with this statement, so it has let go of the image
    // before the image is returned.
    QPainter(&image).fillRect(0, 0, width / 4, height / 4, QColor(230, 20, 20));
    return image;
}

bool isRed(QColor c)
{
    // The limits are wide because lossy coding shifts colours: the painted red (230, 20, 20)
    // passes with room to spare, and the blue (20, 40, 220) fails on both red and blue.
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}

// Which corner is red: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; -1 none.
int redCorner(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // The points lie a sixteenth in from the edges, well inside a block that covers a quarter of
    // each side, so blur at the block's border does not reach them. In a 100 × 200 picture the
    // top-right point is (93, 12).
    const QPoint corners[] = {{w / 16, h / 16},
                              {w - 1 - w / 16, h / 16},
                              {w - 1 - w / 16, h - 1 - h / 16},
                              {w / 16, h - 1 - h / 16}};
    // A second red corner turns the result into -2, and it stays there, so a picture that is red
    // all over matches no corner.
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        if (isRed(image.pixelColor(corners[i])))
            found = found == -1 ? i : -2;
    }
    return found;
}

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    // EXPECT and not ASSERT, which would return without a value and so cannot stand in a function
    // that returns one.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A JPEG with an EXIF orientation written by hand: Qt's writer turns the pixels instead.
QByteArray withOrientation(const QByteArray& jpegBytes, uint16_t orientation)
{
    // The lengths are given throughout because the literals hold zero bytes, at which a plain C
    // string would end.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);
    exif += QByteArray("\0\x01", 2); // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    // A SHORT fills only the first half of the entry's four-byte value field; these two bytes
    // complete it.
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4); // no next IFD
    QByteArray segment("\xff\xe1", 2);
    // The segment length counts its own two bytes but not the marker: 32 bytes of EXIF give 34.
    const int length = int(exif.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    // The segment goes right behind the two-byte start marker, ahead of everything else in the
    // JPEG.
    return jpegBytes.left(2) + segment + jpegBytes.mid(2);
}

class ImageMakersTest : public testing::Test {
protected:
    std::string root() const { return m_volume.path().toStdString(); }
    QString path(const char* relative) const { return m_volume.filePath(QString::fromUtf8(relative)); }
    // The file is closed when this returns, so its bytes are on disk for the next step. Writing to
    // an existing name replaces the content.
    void write(const char* relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::optional<QByteArray> make(const char* relative, MediaKind kind, int px = 256) const
    {
        const std::string p = relative;
        // The name is what follows the last slash: "DCIM/turned.jpg" gives "turned.jpg". Without a
        // slash rfind returns npos, which plus 1 wraps to 0, so the whole path is the name.
        const MediaFile file{p, p.substr(p.rfind('/') + 1), 0, 0, kind};
        return ImageMakers::makeThumbnail(root(), file, px, {m_cache.path().toStdString()});
    }
    QImage made(const char* relative, MediaKind kind, int px = 256) const
    {
        const auto heic = make(relative, kind, px);
        // No thumbnail becomes a null image, whose size is 0 × 0, so a size check fails instead of
        // reading a missing value.
        return heic ? HeicCodec::decode(*heic) : QImage();
    }
    // Runs one decoder on a descriptor opened here, without makeThumbnail and its HEIC encoding
    // around it. The descriptor is closed before the image is returned, so the image must not need
    // it any more.
    QImage road(const char* relative, const std::function<QImage(int)>& decode) const
    {
        const int fd = ::open(QFile::encodeName(path(relative)).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << relative;
        QImage image = decode(fd);
        ::close(fd);
        return image;
    }

    QTemporaryDir m_volume;
    QTemporaryDir m_cache;
};

TEST_F(ImageMakersTest, APortraitJpegComesOutUprightWithItsCornerInPlace)
{
    write("DCIM/turned.jpg", withOrientation(jpeg(markedImage(400, 200)), 6));
    const QImage image = road("DCIM/turned.jpg", [](int fd) { return ImageMakers::photoImage(fd, 200); });
    ASSERT_EQ(image.size(), QSize(100, 200));
    // Orientation 6: the stored picture is shown turned a quarter clockwise.
    EXPECT_EQ(redCorner(image), 1);

    // The same through the HEIC: the size and corner would differ if the orientation were applied
    // a second time on the way.
    const QImage heic = made("DCIM/turned.jpg", MediaKind::photo, 200);
    ASSERT_EQ(heic.size(), QSize(100, 200));
    EXPECT_EQ(redCorner(heic), 1);
}

TEST_F(ImageMakersTest, PhotosAreScaledDownButNeverUp)
{
    write("big.jpg", jpeg(markedImage(1200, 800)));
    write("small.png", [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        markedImage(60, 40).save(&buffer, "png");
        return bytes;
    }());
    // 1200 × 800 shrinks by 128 / 1200, which makes the height 85.3, cut to 85. The 60 × 40
    // picture already fits and keeps its size.
    EXPECT_EQ(made("big.jpg", MediaKind::photo, 128).size(), QSize(128, 85));
    EXPECT_EQ(made("small.png", MediaKind::photo, 128).size(), QSize(60, 40));
}

TEST_F(ImageMakersTest, APngKeepsItsTransparency)
{
    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(32, 0, 32, 64, QColor(20, 40, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "png");
    write("clear.png", bytes);
    const QImage image = made("clear.png", MediaKind::photo);
    ASSERT_TRUE(image.hasAlphaChannel());
    // Both samples lie in the middle of their half, away from the edge at x = 32, and the limits
    // leave room for lossy coding. At 64 × 64 nothing is scaled, so the coordinates still hold.
    EXPECT_LT(image.pixelColor(8, 32).alpha(), 10);
    EXPECT_GT(image.pixelColor(56, 32).alpha(), 245);
}

TEST_F(ImageMakersTest, AHeicPhotoIsDecodedAndScaled)
{
    write("IMG_0001.HEIC", *HeicCodec::encode(markedImage(640, 480)));
    const QImage image = made("IMG_0001.HEIC", MediaKind::photo, 256);
    ASSERT_EQ(image.size(), QSize(256, 192));
    EXPECT_EQ(redCorner(image), 0);
}

TEST_F(ImageMakersTest, AVideoFrameIsTurnedAsPlayersShowIt)
{
    // Same colours and proportions as markedImage: 80 × 60 is a quarter of each side, so redCorner
    // works on the frames.
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "color=c=0x1428dc:size=320x240:rate=10:duration=0.3", "-vf",
                   "drawbox=x=0:y=0:w=80:h=60:color=0xe61414:t=fill", "-pix_fmt", "yuv420p", path("straight.mp4")}));
    // The stream is copied, so the coded frames stay as they were and only the rotation in the
    // container differs.
    ASSERT_TRUE(
        runFfmpeg({"-i", path("straight.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", path("turned.mp4")}));
    // FFmpeg's own player turns it as the display matrix says: that is the reference.
    ASSERT_TRUE(runFfmpeg({"-i", path("turned.mp4"), "-frames:v", "1", path("reference.png")}));
    const QImage reference(path("reference.png"));
    ASSERT_EQ(reference.size(), QSize(240, 320));
    // Makes sure the reference really was turned; otherwise comparing corners with it below would
    // prove nothing.
    ASSERT_NE(redCorner(reference), 0);

    const QImage straight = made("straight.mp4", MediaKind::video, 320);
    ASSERT_EQ(straight.size(), QSize(320, 240));
    EXPECT_EQ(redCorner(straight), 0);
    const QImage turned = made("turned.mp4", MediaKind::video, 320);
    ASSERT_EQ(turned.size(), QSize(240, 320));
    EXPECT_EQ(redCorner(turned), redCorner(reference));
}

TEST_F(ImageMakersTest, RedClipsTakeTheR3DRoadWhateverTheirLetterCase)
{
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10:duration=0.3", "-pix_fmt", "yuv420p",
                           "-f", "mp4", path("A001_C001.R3D")}));
    // All three files hold the same bytes. That clip.mp4 gives a thumbnail shows they can be
    // decoded, so it is the name alone that makes the other two fail.
    QFile::copy(path("A001_C001.R3D"), path("A001_C001.nev"));
    QFile::copy(path("A001_C001.R3D"), path("clip.mp4"));
    // No R3D decoder here: no frame, and FFmpeg is not asked.
    EXPECT_FALSE(make("A001_C001.R3D", MediaKind::video).has_value());
    EXPECT_FALSE(make("A001_C001.nev", MediaKind::video).has_value());
    EXPECT_TRUE(make("clip.mp4", MediaKind::video).has_value());
}

TEST_F(ImageMakersTest, ARawFileShowsItsPreviewTurnedByTheRawsOrientation)
{
    // The preview's own tag (a half turn) is not the raw's: only the raw's quarter turn counts.
    write("DCIM/preview.dng", DngFixture::make(withOrientation(jpeg(markedImage(64, 32)), 3), 6));
    const QImage image = road("DCIM/preview.dng", [](int fd) { return ImageMakers::rawImage(fd, 256); });
    ASSERT_EQ(image.size(), QSize(32, 64));
    // Corner 1 tells the cases apart: the preview's half turn alone would put the red at 2, and
    // both turns together at 3.
    EXPECT_EQ(redCorner(image), 1);
    EXPECT_EQ(made("DCIM/preview.dng", MediaKind::raw).size(), QSize(32, 64));
}

TEST_F(ImageMakersTest, ARawFileWithoutAPreviewIsRenderedAtHalfSizeAlreadyTurned)
{
    write("DCIM/bare.dng", DngFixture::make({}, 6));
    const QImage image = road("DCIM/bare.dng", [](int fd) { return ImageMakers::rawImage(fd, 256); });
    EXPECT_EQ(image.size(), QSize(32, 32));
    // Replaces the file with an unturned one; the 32 × 32 rendering is then scaled down to the 16
    // asked for.
    write("DCIM/bare.dng", DngFixture::make({}, 1));
    EXPECT_EQ(made("DCIM/bare.dng", MediaKind::raw, 16).size(), QSize(16, 16));
}

// Adds entries to the cache folder that make() passes on, so a test can set what the desktop has
// stored for a file and for which modification time.
class DesktopCache : public ImageMakersTest {
protected:
    // An entry for the file as the desktop would write it.
    void cache(const char* relative, const char* folder, int64_t mtime, QSize size = {256, 192}) const
    {
        const std::string uri = FreedesktopThumbnails::fileUri(root() + "/" + relative);
        // An entry is found by name alone: the MD5 of the file's URI in hex, plus ".png". The URI
        // must therefore match byte for byte what the lookup computes.
        const QString name = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex() + ".png");
        QDir().mkpath(m_cache.filePath(QString::fromLatin1(folder)));
        QImage entry = markedImage(size.width(), size.height());
        // Both texts are stored inside the PNG and say which file, in which state, the entry was
        // made from.
        entry.setText(QStringLiteral("Thumb::URI"), QString::fromStdString(uri));
        entry.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
        ASSERT_TRUE(entry.save(m_cache.filePath(QString::fromLatin1(folder) + "/" + name), "png"));
    }
    int64_t mtime(const char* relative) const
    {
        // Zeroed first, so a failed stat gives 0 and not an arbitrary time.
        struct stat info { };
        ::stat(QFile::encodeName(path(relative)).constData(), &info);
        return info.st_mtime;
    }
};

TEST_F(DesktopCache, AFileNoRoadCanReadTakesTheDesktopsThumbnail)
{
    write("Docs/not a video ä.mp4", "plain text");
    EXPECT_FALSE(make("Docs/not a video ä.mp4", MediaKind::video).has_value());
    // One second off is enough to make the entry stale. The later call overwrites it under the
    // same name with the exact time, so the time is all that changes between refusal and success.
    cache("Docs/not a video ä.mp4", "large", mtime("Docs/not a video ä.mp4") - 1);
    EXPECT_FALSE(make("Docs/not a video ä.mp4", MediaKind::video).has_value()) << "a stale entry";
    cache("Docs/not a video ä.mp4", "large", mtime("Docs/not a video ä.mp4"));
    const QImage image = made("Docs/not a video ä.mp4", MediaKind::video, 128);
    // The 256 × 192 entry is halved to fit 128.
    ASSERT_EQ(image.size(), QSize(128, 96));
    EXPECT_EQ(redCorner(image), 0);
}

TEST_F(DesktopCache, TheSmallestEntryBigEnoughComesFirst)
{
    write("x.mp4", "plain text");
    cache("x.mp4", "normal", mtime("x.mp4"), {128, 64});
    cache("x.mp4", "x-large", mtime("x.mp4"), {512, 256});
    // The 128 × 64 entry is too small for 256 and would come out at that size, since nothing is
    // enlarged. There is no "large" entry, so the 512 × 256 one is used and halved.
    EXPECT_EQ(made("x.mp4", MediaKind::video, 256).size(), QSize(256, 128));
    EXPECT_EQ(made("x.mp4", MediaKind::video, 128).size(), QSize(128, 64));
}

TEST_F(DesktopCache, OnlyTheEntrysExactFileIsRead)
{
    write("y.mp4", "plain text");
    cache("y.mp4", "large", mtime("y.mp4"));
    const std::string uri = FreedesktopThumbnails::fileUri(root() + "/y.mp4");
    const QString entry = m_cache.filePath(
        "large/" +
        QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex()) +
        ".png");
    // Under another name the entry is not the file's, even one an image reader would also try.
    ASSERT_TRUE(QFile::rename(entry, entry + ".png"));
    EXPECT_FALSE(make("y.mp4", MediaKind::video).has_value());
    // With the name restored the untouched entry works again, so the refusal above was due to the
    // name and not to its content or time.
    ASSERT_TRUE(QFile::rename(entry + ".png", entry));
    EXPECT_TRUE(make("y.mp4", MediaKind::video).has_value());
}

TEST(FreedesktopThumbnails, UrisAreEscapedAsGLibEscapesThem)
{
    // Since the URI is hashed into the entry's name, one character escaped differently, or hex
    // digits in lower case, would lead to another file. Escaping goes by byte: the ä takes two
    // escapes, and a byte that is not valid UTF-8, as in the next check, takes one.
    EXPECT_EQ(FreedesktopThumbnails::fileUri("/media/u/My Drive/\xc3\xa4#1 (2)+x,y=z@a~b!c$d&e'f*g;h?i%j.jpg"),
              "file:///media/u/My%20Drive/%C3%A4%231%20(2)+x,y=z@a~b!c$d&e'f*g%3Bh%3Fi%25j.jpg");
    EXPECT_EQ(FreedesktopThumbnails::fileUri("/a/\xff\"<>[]\\^`{|}"), "file:///a/%FF%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D");
}

TEST_F(ImageMakersTest, WhatCannotBeReadSafelyGivesNoImage)
{
    // Starts like a JPEG but goes on with filler, while half.jpg is a real JPEG cut off after 200
    // bytes.
    write("corrupt.jpg", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(300, '\x13'));
    write("half.jpg", jpeg(markedImage(400, 300)).left(200));
    write("secret.png", [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        markedImage(64, 64).save(&buffer, "png");
        return bytes;
    }());
    write("drawing.jpg",
          QByteArray("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                     "width='64' height='64'><image xlink:href='secret.png' width='64' height='64'/></svg>"));
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("secret.png"), path("link.jpg")));
    // The target of the link and of the drawing's reference is readable by itself, so link.jpg is
    // not refused because of a bad picture behind it.
    ASSERT_TRUE(make("secret.png", MediaKind::photo).has_value());
    for (const char* file :
         {"corrupt.jpg", "half.jpg", "drawing.jpg", "fifo.jpg", "link.jpg", "missing.jpg", "../x.jpg"})
        EXPECT_FALSE(make(file, MediaKind::photo).has_value()) << file;
    for (const char* file : {"corrupt.jpg", "fifo.jpg", "link.jpg"})
        EXPECT_FALSE(make(file, MediaKind::raw).has_value()) << file;
}

TEST(ScaleImage, PixelAspectAndNoEnlargement)
{
    struct Case {
        QSize size;
        double aspect;
        int px;
        QSize expected;
    };
    // The aspect widens the picture before it is fitted: 1920 × 1080 at 2.0 counts as 3840 × 1080,
    // which is 256 × 72 at 256 and stays 3840 × 1080 at 4096. For 4000 × 1 the height would be
    // 0.064, so it is held at 1.
    const Case cases[] = {
        {{1920, 1080}, 2.0, 256, {256, 72}},  {{1920, 1080}, 2.0, 4096, {3840, 1080}}, {{100, 50}, 1.0, 128, {100, 50}},
        {{1920, 1080}, 1.0, 256, {256, 144}}, {{1080, 1920}, 1.0, 256, {144, 256}},    {{4000, 1}, 1.0, 256, {256, 1}},
    };
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_EQ(scaleImage(image, c.px, c.aspect).size(), c.expected) << c.size.width() << "x" << c.size.height();
    }
}

} // namespace
