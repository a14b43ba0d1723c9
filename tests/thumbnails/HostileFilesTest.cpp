#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"

#include "support/BlockedFifoWriter.h"

#include "DngFixture.h"
#include "FfmpegCommand.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

// What the process holds resident, and the most it held since the peak was last reset, in bytes.
int64_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":"))
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, qsizetype at, uint32_t value, int length = 4)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char(value >> (8 * (length - 1 - i)));
}

QByteArray bigEndian(uint32_t value)
{
    QByteArray bytes(4, '\0');
    putBigEndian(bytes, 0, value);
    return bytes;
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(uint32_t(data.size())) + body + bigEndian(crc32(body));
}

// An 8-bit RGB PNG of the given size whose rows are the first `rows` ones, all black.
QByteArray blackPng(uint32_t width, uint32_t height, uint32_t rows)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray pixels(qsizetype(rows) * (1 + 3 * qsizetype(width)), '\0');
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(pixels, 9).mid(4)) +
           pngChunk("IEND", {});
}

// Sets the width and height that the IHDR chunk at or after `from` announces, its CRC kept right.
void announcePngSize(QByteArray& bytes, qsizetype from, uint32_t width, uint32_t height)
{
    const qsizetype ihdr = bytes.indexOf("IHDR", from);
    ASSERT_GE(ihdr, 0);
    putBigEndian(bytes, ihdr + 4, width);
    putBigEndian(bytes, ihdr + 8, height);
    putBigEndian(bytes, ihdr + 17, crc32(bytes.mid(ihdr, 17)));
}

// The table's makers write through the fixture.
class HostileFiles : public testing::Test {
public:
    std::string root() const { return m_volume.path().toStdString(); }
    QString path(const std::string& relative) const { return m_volume.filePath(QString::fromStdString(relative)); }
    void write(const std::string& relative, const QByteArray& bytes) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A MOV holding one small PNG frame, then told (in its sample description, its frame, or
    // both) to be `side` × `side`.
    void pngMov(const std::string& relative, bool container, bool frame) const
    {
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "color=c=0x1428dc:size=64x64", "-frames:v", "1", "-c:v", "png",
                               "-f", "mov", path(relative + ".small")}));
        QFile file(path(relative + ".small"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        if (container) {
            // The visual sample entry: size, "png ", 8 bytes of sample entry, 16 of video
            // fields, then width and height.
            const qsizetype entry = bytes.indexOf("png ", bytes.indexOf("stsd"));
            ASSERT_GT(entry, 0);
            putBigEndian(bytes, entry + 28, side, 2);
            putBigEndian(bytes, entry + 30, side, 2);
        }
        if (frame)
            announcePngSize(bytes, bytes.indexOf("mdat"), side, side);
        write(relative, bytes);
    }

    static constexpr uint32_t side = 16000;

    QTemporaryDir m_volume;
    QTemporaryDir m_cache;
    std::vector<std::unique_ptr<BlockedFifoWriter>> m_writers;
};

TEST_F(HostileFiles, NoneCostsMoreThanTheBudgetAndNoneIsOpenedOffTheDrive)
{
    struct Hostile {
        const char* what;
        const char* name;
        MediaKind kind;
        std::function<void(HostileFiles&, const std::string& name)> make;
        // Whether a thumbnail comes out: where the format holds a cheap one.
        bool image;
        // Made at the same time, as a job's makers do.
        int copies = 1;
    };
    const Hostile cases[] = {
        {"a 16384 × 16384 HEIC", "huge.heic", MediaKind::photo,
         [](HostileFiles& t, const std::string& name) {
             QImage small(64, 48, QImage::Format_RGB32);
             small.fill(Qt::darkCyan);
             QByteArray heic = *HeicCodec::encode(small);
             // The spatial extents of every item: what libheif reports before decoding anything.
             for (qsizetype ispe = heic.indexOf("ispe"); ispe > 0; ispe = heic.indexOf("ispe", ispe + 4)) {
                 putBigEndian(heic, ispe + 8, 16384);
                 putBigEndian(heic, ispe + 12, 16384);
             }
             t.write(name, heic);
         },
         false},
        {"three sparse 1000 MB DNG files with a preview", "padded.dng", MediaKind::raw,
         [](HostileFiles& t, const std::string& name) {
             QImage preview(64, 32, QImage::Format_RGB32);
             preview.fill(Qt::darkGreen);
             QByteArray jpeg;
             QBuffer buffer(&jpeg);
             buffer.open(QIODevice::WriteOnly);
             preview.save(&buffer, "jpeg");
             t.write(name, DngFixture::make(jpeg, 1));
             ASSERT_EQ(::truncate(QFile::encodeName(t.path(name)).constData(), 1000LL << 20), 0);
         },
         true, 3},
        {"three empty sparse 1000 MB DNG files", "empty.dng", MediaKind::raw,
         [](HostileFiles& t, const std::string& name) {
             t.write(name, {});
             ASSERT_EQ(::truncate(QFile::encodeName(t.path(name)).constData(), 1000LL << 20), 0);
         },
         false, 3},
        {"a 60000 × 60000 PNG header", "wide.png", MediaKind::photo,
         [](HostileFiles& t, const std::string& name) { t.write(name, blackPng(60000, 60000, 16)); }, false},
        {"a whole PNG just beyond the budget, 6000 × 6000", "full.png", MediaKind::photo,
         [](HostileFiles& t, const std::string& name) { t.write(name, blackPng(6000, 6000, 6000)); }, false},
        {"a 16000 × 16000 PNG in a MOV", "frame.mov", MediaKind::video,
         [](HostileFiles& t, const std::string& name) { t.pngMov(name, true, true); }, false},
        {"a PNG frame larger than its MOV says", "liar.mov", MediaKind::video,
         [](HostileFiles& t, const std::string& name) { t.pngMov(name, false, true); }, false},
        {"a FIFO with a blocked writer", "queue.mov", MediaKind::video,
         [](HostileFiles& t, const std::string& name) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(t.path(name)).constData(), 0600), 0);
             t.m_writers.push_back(std::make_unique<BlockedFifoWriter>(t.path(name).toStdString()));
         },
         false},
        {"a device node", "disk.jpg", MediaKind::photo,
         [](HostileFiles& t, const std::string& name) {
             ASSERT_EQ(::mknod(QFile::encodeName(t.path(name)).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
         },
         false},
    };
    // What the issue of one hostile file may cost at most, three makers at once.
    constexpr int64_t peakLimit = 300LL << 20;
    for (const Hostile& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.copies; ++i) {
            names.push_back(std::to_string(i) + "-" + c.name);
            c.make(*this, names.back());
        }
        ASSERT_FALSE(HasFatalFailure()) << c.what;

        resetPeak();
        const int64_t before = statusBytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        std::vector<std::optional<QByteArray>> made(names.size());
        std::vector<std::thread> makers;
        for (std::size_t i = 0; i < names.size(); ++i) {
            makers.emplace_back([&, i] {
                const MediaFile file{names[i], names[i], 0, 0, c.kind};
                made[i] = ImageMakers::makeThumbnail(root(), file, 256, {m_cache.path().toStdString()});
            });
        }
        for (std::thread& maker : makers)
            maker.join();
        const int64_t peak = statusBytes("VmHWM") - before;
        RecordProperty(c.name, std::to_string(timer.elapsed()) + " ms, " + std::to_string(peak >> 20) + " MB");

        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(made[i].has_value(), c.image) << c.what;
        EXPECT_LT(peak, peakLimit) << c.what;
        for (const auto& writer : m_writers)
            EXPECT_FALSE(writer->wentOn()) << c.what;
    }
}

} // namespace
