#pragma once

// Hostile and damaged media files, a few kilobytes each on disk (the DNG files are sparse), made
// where they are needed: the image makers' test table and the thumbnail job benchmark. Each
// announces far more than a thumbnail may cost, in the way a real one on a drive would.

#include "catalog/MediaFile.h"
#include "thumbnails/HeicCodec.h"

#include "DngFixture.h"
#include "FfmpegCommand.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace HostileSet {

inline uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(QByteArray& bytes, qsizetype at, uint32_t value, int length = 4)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char(value >> (8 * (length - 1 - i)));
}

inline QByteArray bigEndian(uint32_t value)
{
    QByteArray bytes(4, '\0');
    putBigEndian(bytes, 0, value);
    return bytes;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(uint32_t(data.size())) + body + bigEndian(crc32(body));
}

// An 8-bit RGB PNG of the given size holding its first `rows` rows, all black.
inline QByteArray blackPng(uint32_t width, uint32_t height, uint32_t rows)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray pixels(qsizetype(rows) * (1 + 3 * qsizetype(width)), '\0');
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
        pngChunk("IDAT", qCompress(pixels, 9).mid(4)) + pngChunk("IEND", {});
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool sparseTo(const QString& path, int64_t size)
{
    return ::truncate(QFile::encodeName(path).constData(), off_t(size)) == 0;
}

// A HEIC made with the project's codec whose items announce 16384 × 16384: what libheif reports
// before decoding anything.
inline bool hugeHeic(const QString& path)
{
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    auto heic = HeicCodec::encode(small);
    if (!heic)
        return false;
    for (qsizetype ispe = heic->indexOf("ispe"); ispe > 0; ispe = heic->indexOf("ispe", ispe + 4)) {
        putBigEndian(*heic, ispe + 8, 16384);
        putBigEndian(*heic, ispe + 12, 16384);
    }
    return write(path, *heic);
}

inline uint64_t readBigEndian(const QByteArray& bytes, qsizetype at, int length)
{
    uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

inline void addToBigEndian(QByteArray& bytes, qsizetype at, int64_t delta, int length = 4)
{
    putBigEndian(bytes, at, uint32_t(int64_t(readBigEndian(bytes, at, length)) + delta), length);
}

// Bits written most significant first, with Exp-Golomb codes, made into a NAL unit.
class BitWriter {
public:
    void u(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.push_back(i < 64 && ((value >> i) & 1) != 0);
    }
    void ue(uint64_t value)
    {
        int length = 0;
        while ((value + 1) >> (length + 1))
            ++length;
        u(0, length);
        u(value + 1, length + 1);
    }
    void append(std::vector<bool>::const_iterator from, std::vector<bool>::const_iterator to)
    {
        m_bits.insert(m_bits.end(), from, to);
    }
    // Padded with zeros to whole bytes, with emulation prevention bytes as an encoder writes them.
    QByteArray nal() const
    {
        QByteArray out;
        for (std::size_t i = 0; i < m_bits.size(); i += 8) {
            uint8_t byte = 0;
            for (std::size_t b = i; b < i + 8; ++b)
                byte = uint8_t(byte << 1 | (b < m_bits.size() && m_bits[b] ? 1 : 0));
            if (out.endsWith(QByteArray(2, '\0')) && byte <= 3)
                out += char(3);
            out += char(byte);
        }
        return out;
    }

private:
    std::vector<bool> m_bits;
};

// A sequence parameter set (a NAL unit) announcing another picture size, the rest kept.
inline QByteArray resizedSps(const QByteArray& nal, uint32_t width, uint32_t height)
{
    std::vector<bool> bits;
    int zeros = 0;
    for (const char c : nal) {
        const auto byte = uint8_t(c);
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        for (int i = 7; i >= 0; --i)
            bits.push_back(((byte >> i) & 1) != 0);
    }
    std::size_t at = 0;
    const auto u = [&](int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | (bits.at(at++) ? 1 : 0);
        return value;
    };
    const auto ue = [&] {
        int length = 0;
        while (!bits.at(at++))
            ++length;
        return (uint64_t(1) << length) - 1 + u(length);
    };
    u(16 + 4);
    const int subLayers = int(u(3));
    u(1 + 88 + 8);
    std::vector<std::pair<bool, bool>> present;
    for (int i = 0; i < subLayers; ++i) {
        const bool profile = u(1) != 0;
        present.emplace_back(profile, u(1) != 0);
    }
    if (subLayers > 0)
        u(2 * (8 - subLayers));
    for (const auto& [profile, level] : present)
        u((profile ? 88 : 0) + (level ? 8 : 0));
    ue();
    if (ue() == 3)
        u(1);
    const std::size_t start = at;
    ue();
    ue();
    // The rest up to its stop bit; the alignment after it is written anew.
    std::size_t end = bits.size();
    while (end > at && !bits[end - 1])
        --end;
    BitWriter out;
    out.append(bits.begin(), bits.begin() + std::ptrdiff_t(start));
    out.ue(width);
    out.ue(height);
    out.append(bits.begin() + std::ptrdiff_t(at), bits.begin() + std::ptrdiff_t(end));
    return out.nal();
}

// Moves every extent of the item locations (the iloc box at `iloc`) by `delta` bytes.
inline bool moveItemData(QByteArray& bytes, qsizetype iloc, int64_t delta)
{
    qsizetype at = iloc + 8;
    const int version = uint8_t(bytes[at]);
    at += 4;
    const int offsetSize = uint8_t(bytes[at]) >> 4;
    const int lengthSize = uint8_t(bytes[at]) & 15;
    const int baseSize = uint8_t(bytes[at + 1]) >> 4;
    const int indexSize = version >= 1 ? uint8_t(bytes[at + 1]) & 15 : 0;
    at += 2;
    const int idSize = version < 2 ? 2 : 4;
    const auto items = readBigEndian(bytes, at, idSize);
    at += idSize;
    for (uint64_t i = 0; i < items; ++i) {
        at += idSize;
        // Offsets in the file; the others (in the meta box's own data) count from their box.
        bool inFile = true;
        if (version >= 1) {
            inFile = (readBigEndian(bytes, at, 2) & 15) == 0;
            at += 2;
        }
        at += 2;
        if (inFile && baseSize > 0)
            addToBigEndian(bytes, at, delta, baseSize);
        at += baseSize;
        const auto extents = readBigEndian(bytes, at, 2);
        at += 2;
        for (uint64_t e = 0; e < extents; ++e) {
            at += indexSize;
            if (inFile && baseSize == 0)
                addToBigEndian(bytes, at, delta, offsetSize);
            at += offsetSize + lengthSize;
        }
    }
    return offsetSize == 4 || baseSize == 4;
}

// A HEIC made with the project's codec that announces 64 × 48 (its ispe) while its stream's
// parameter set says 16384 × 16384: what the decoder allocates.
inline bool heicWithALargerStream(const QString& path)
{
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    auto heic = HeicCodec::encode(small);
    if (!heic)
        return false;
    QByteArray& bytes = *heic;
    const qsizetype hvcC = bytes.indexOf("hvcC");
    if (hvcC < 0 || bytes.count("hvcC") != 1)
        return false;
    qsizetype at = hvcC + 4 + 22;
    const int arrays = uint8_t(bytes[at++]);
    for (int a = 0; a < arrays; ++a) {
        const int type = uint8_t(bytes[at]) & 0x3f;
        const auto count = readBigEndian(bytes, at + 1, 2);
        at += 3;
        for (uint64_t n = 0; n < count; ++n) {
            const auto length = qsizetype(readBigEndian(bytes, at, 2));
            if (type != 33) {
                at += 2 + length;
                continue;
            }
            const QByteArray sps = resizedSps(bytes.mid(at + 2, length), 16384, 16384);
            const int64_t delta = sps.size() - length;
            // The boxes that hold it grow; the item data after them moves.
            for (const char* box : {"hvcC", "ipco", "iprp", "meta"})
                addToBigEndian(bytes, bytes.indexOf(box) - 4, delta);
            const qsizetype iloc = bytes.indexOf("iloc") - 4;
            if (iloc < 0 || iloc > hvcC || !moveItemData(bytes, iloc, delta))
                return false;
            putBigEndian(bytes, at, uint32_t(sps.size()), 2);
            bytes.replace(at + 2, length, sps);
            return write(path, bytes);
        }
    }
    return false;
}

// A small DNG with a JPEG preview, padded with a hole to 1000 MB.
inline bool paddedDng(const QString& path)
{
    QImage preview(64, 32, QImage::Format_RGB32);
    preview.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    return preview.save(&buffer, "jpeg") && write(path, DngFixture::make(jpeg, 1)) && sparseTo(path, 1000LL << 20);
}

// A MOV holding one 64 × 64 PNG frame, then told to be 16000 × 16000: in its sample description
// (what the demuxer reports), in the frame's own header (what the decoder finds), or both.
inline bool pngMov(const QString& path, bool container, bool frame)
{
    constexpr uint32_t side = 16000;
    const QString small = path + ".small";
    if (!runFfmpeg(
            {"-f", "lavfi", "-i", "color=c=0x1428dc:size=64x64", "-frames:v", "1", "-c:v", "png", "-f", "mov", small}))
        return false;
    QFile file(small);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.remove();
    if (container) {
        // The visual sample entry: "png ", 8 bytes of sample entry, 16 of video fields, then
        // width and height.
        const qsizetype entry = bytes.indexOf("png ", bytes.indexOf("stsd"));
        if (entry < 0)
            return false;
        putBigEndian(bytes, entry + 28, side, 2);
        putBigEndian(bytes, entry + 30, side, 2);
    }
    if (frame) {
        const qsizetype ihdr = bytes.indexOf("IHDR", bytes.indexOf("mdat"));
        if (ihdr < 0)
            return false;
        putBigEndian(bytes, ihdr + 4, side);
        putBigEndian(bytes, ihdr + 8, side);
        putBigEndian(bytes, ihdr + 17, crc32(bytes.mid(ihdr, 17)));
    }
    return write(path, bytes);
}

struct Hostile {
    const char* what;
    const char* name;
    MediaKind kind;
    std::function<bool(const QString& path)> make;
    // Whether a thumbnail comes out: where the format holds a cheap one.
    bool image;
    // Made at the same time, as a job's makers do.
    int copies = 1;
    // A FIFO: a writer waits on it, which nothing may wake.
    bool blockedWriter = false;
    // Only root may make it: elsewhere it is refused (EPERM) and left out.
    bool needsRoot = false;
};

inline std::vector<Hostile> cases()
{
    return {
        {"a 16384 × 16384 HEIC", "huge.heic", MediaKind::photo, &hugeHeic, false},
        {"a HEIC announcing 64 × 48 whose stream is 16384 × 16384", "liar.heic", MediaKind::photo,
         &heicWithALargerStream, false},
        {"three sparse 1000 MB DNG files with a preview", "padded.dng", MediaKind::raw, &paddedDng, true, 3},
        {"three empty sparse 1000 MB DNG files", "empty.dng", MediaKind::raw,
         [](const QString& path) { return write(path, {}) && sparseTo(path, 1000LL << 20); }, false, 3},
        {"a 60000 × 60000 PNG header", "wide.png", MediaKind::photo,
         [](const QString& path) { return write(path, blackPng(60000, 60000, 16)); }, false},
        {"a whole PNG just beyond the budget, 6000 × 6000", "full.png", MediaKind::photo,
         [](const QString& path) { return write(path, blackPng(6000, 6000, 6000)); }, false},
        {"a 16000 × 16000 PNG in a MOV", "frame.mov", MediaKind::video,
         [](const QString& path) { return pngMov(path, true, true); }, false},
        {"a PNG frame larger than its MOV says", "liar.mov", MediaKind::video,
         [](const QString& path) { return pngMov(path, false, true); }, false},
        {"a FIFO with a blocked writer", "queue.mov", MediaKind::video,
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, false, 1, true},
        {"a device node", "disk.jpg", MediaKind::photo,
         [](const QString& path) {
             return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         false, 1, false, true},
    };
}

} // namespace HostileSet
