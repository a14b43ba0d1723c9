/*
 * Works out the size of a coded HEVC picture from the boxes of a HEIF file, without decoding
 * anything. codedPicture walks meta, iprp, then ipco and ipma with forEachBox, one callback per
 * level, and only afterwards matches the item to its properties. configurationPicture then goes
 * through the NAL units of an hvcC body, and spsPicture reads a parameter set bit by bit through
 * Bits. metaBox supplies the input for a file on disk, so that only box headers and the meta box
 * itself are read. Throughout, an absent result means unreadable data, while 0 means that no
 * parameter set was found.
 */
#include "thumbnails/HevcPictureSize.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

namespace HevcPictureSize {

namespace {

// Packs four letters in the order bigEndian reads them from a file, so the two compare directly:
// "meta" becomes 0x6d657461. The array of 5 is the four letters and the terminating zero.
constexpr uint32_t fourcc(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
        uint8_t(name[3]);
}

// Does no range check: the caller makes sure that `length` bytes, at most 8, exist from `at` on.
// The uint8_t cast keeps bytes above 0x7f from being sign-extended.
uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int length)
{
    uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// Calls `visit` with the type and body range of each box in [begin, end); false when a box does
// not fit or `visit` says so.
bool forEachBox(const QByteArray& bytes, qsizetype begin, qsizetype end,
                const std::function<bool(uint32_t type, qsizetype body, qsizetype end)>& visit)
{
    // An empty range counts as success.
    for (qsizetype at = begin; at < end;) {
        if (end - at < 8)
            return false;
        uint64_t size = bigEndian(bytes, at, 4);
        const uint32_t type = uint32_t(bigEndian(bytes, at + 4, 4));
        qsizetype header = 8;
        if (size == 1) {
            if (end - at < 16)
                return false;
            size = bigEndian(bytes, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            // Size 0 means that the box reaches to the end of its enclosing range.
            size = uint64_t(end - at);
        }
        // Compared unsigned, before the cast to qsizetype, so a huge 64-bit size cannot turn
        // negative. The lower bound also guarantees that the loop moves on by at least 8 bytes.
        if (size < uint64_t(header) || size > uint64_t(end - at))
            return false;
        if (!visit(type, at + header, at + qsizetype(size)))
            return false;
        at += qsizetype(size);
    }
    return true;
}

// The bits of a NAL unit's payload, emulation prevention bytes taken out.
class Bits {
public:
    explicit Bits(const QByteArray& nal)
    {
        int zeros = 0;
        for (const char c : nal) {
            const auto byte = uint8_t(c);
            // 00 00 03 01 becomes 00 00 01. The count restarts after a dropped byte, so 00 00 03
            // 00 00 03 loses both 03 bytes.
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            m_bytes.push_back(byte);
        }
    }

    bool ok() const { return m_ok; }

    // Reads the most significant bit first. Running out of data gives 0 and clears m_ok for good,
    // so a caller may read many fields and check ok() once at the end. A count above 64 serves to
    // skip bits, as only the last 64 stay in the value.
    uint64_t u(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_position >= m_bytes.size() * 8) {
                m_ok = false;
                return 0;
            }
            value = value << 1 | ((m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1u);
            ++m_position;
        }
        return value;
    }

    // Exp-Golomb, as far as 32 bits go.
    uint64_t ue()
    {
        int zeros = 0;
        // Counts the zeros and consumes the 1 that ends them. For 00101, zeros is 2, the two bits
        // left are 01, and the result is 4 - 1 + 1 = 4.
        while (m_ok && u(1) == 0) {
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        return (uint64_t(1) << zeros) - 1 + u(zeros);
    }

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_position = 0;
    bool m_ok = true;
};

// Width × height of a sequence parameter set (its two-byte NAL header included).
std::optional<int64_t> spsPicture(const QByteArray& nal)
{
    Bits bits(nal);
    bits.u(16); // NAL unit header
    bits.u(4); // sps_video_parameter_set_id
    const int subLayers = int(bits.u(3)); // sps_max_sub_layers_minus1
    bits.u(1); // sps_temporal_id_nesting_flag
    // profile_tier_level: the general profile, tier and level, then the sub-layers'.
    bits.u(88);
    bits.u(8);
    // Three bits give at most 7 sub-layers, so 8 entries suffice. The flags of all sub-layers come
    // before the data of the first, so they have to be kept.
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.u(1) != 0;
        levelPresent[i] = bits.u(1) != 0;
    }
    // Two bits of padding for each unused place fill the flags up to 16 bits: with 2 sub-layers, 4
    // bits of flags and 6 × 2 of padding. Without sub-layers there is no padding.
    if (subLayers > 0) {
        for (int i = subLayers; i < 8; ++i)
            bits.u(2);
    }
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            bits.u(88);
        if (levelPresent[i])
            bits.u(8);
    }
    bits.ue(); // sps_seq_parameter_set_id
    // Only this chroma format is followed by one more flag; leaving it unread would shift the
    // width and height by a bit.
    if (bits.ue() == 3) // chroma_format_idc
        bits.u(1);
    // These are the coded dimensions, before the cropping that the parameter set may announce
    // further on.
    const uint64_t width = bits.ue();
    const uint64_t height = bits.ue();
    if (!bits.ok())
        return std::nullopt;
    return int64_t(width * height);
}

constexpr int spsType = 33;

// The largest picture of the parameter sets in an hvcC body [begin, end).
std::optional<int64_t> configurationPicture(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    // The fixed fields, then the number of NAL unit arrays.
    qsizetype at = begin + 22;
    // Also catches a body shorter than 22 bytes, where the difference is negative.
    if (end - at < 1)
        return std::nullopt;
    const int arrays = uint8_t(bytes[at++]);
    int64_t largest = 0;
    for (int a = 0; a < arrays; ++a) {
        if (end - at < 3)
            return std::nullopt;
        // The low six bits hold the NAL unit type: 0xa1 gives 33, a sequence parameter set.
        const int type = uint8_t(bytes[at]) & 0x3f;
        const int count = int(bigEndian(bytes, at + 1, 2));
        at += 3;
        for (int n = 0; n < count; ++n) {
            if (end - at < 2)
                return std::nullopt;
            const qsizetype length = qsizetype(bigEndian(bytes, at, 2));
            at += 2;
            if (end - at < length)
                return std::nullopt;
            if (type == spsType) {
                const auto picture = spsPicture(bytes.mid(at, length));
                // One unreadable set makes the whole configuration unreadable, rather than letting
                // a smaller set stand for it.
                if (!picture)
                    return std::nullopt;
                largest = std::max(largest, *picture);
            }
            at += length;
        }
    }
    return largest;
}

} // namespace

std::optional<int64_t> codedPicture(const QByteArray& boxes, uint32_t itemId)
{
    struct Box {
        uint32_t type;
        qsizetype body;
        qsizetype end;
    };
    // The item properties in order (associations count from 1), and the item's associations.
    std::vector<Box> properties;
    std::vector<uint32_t> associated;
    bool sawMeta = false;
    bool metaRead = false;
    const auto collect = [&](uint32_t type, qsizetype body, qsizetype end) {
        // Boxes of every type are kept, because associations count positions among all of them.
        properties.push_back({type, body, end});
        return true;
    };
    const auto readAssociations = [&](qsizetype body, qsizetype end) {
        if (end - body < 8)
            return false;
        const int version = uint8_t(boxes[body]);
        const bool wideIndex = (bigEndian(boxes, body + 1, 3) & 1) != 0;
        const uint64_t entries = bigEndian(boxes, body + 4, 4);
        qsizetype at = body + 8;
        // A false entry count cannot keep this running: each entry takes at least 3 bytes, and the
        // range check ends the loop.
        for (uint64_t e = 0; e < entries; ++e) {
            const int idLength = version < 1 ? 2 : 4;
            if (end - at < idLength + 1)
                return false;
            const auto id = uint32_t(bigEndian(boxes, at, idLength));
            const int count = uint8_t(boxes[at + idLength]);
            at += idLength + 1;
            const int indexLength = wideIndex ? 2 : 1;
            if (end - at < qsizetype(count) * indexLength)
                return false;
            for (int c = 0; c < count; ++c) {
                // The top bit is a flag, not part of the index: 0x83 in the one-byte form means
                // property 3, found at properties[2].
                const uint64_t index = bigEndian(boxes, at, indexLength) & (wideIndex ? 0x7fff : 0x7f);
                if (id == itemId)
                    associated.push_back(uint32_t(index));
                at += indexLength;
            }
        }
        return true;
    };
    const auto inItemProperties = [&](uint32_t type, qsizetype body, qsizetype end) {
        if (type == fourcc("ipco"))
            return forEachBox(boxes, body, end, collect);
        if (type == fourcc("ipma"))
            return readAssociations(body, end);
        return true;
    };
    const auto inMeta = [&](uint32_t type, qsizetype body, qsizetype end) {
        return type != fourcc("iprp") || forEachBox(boxes, body, end, inItemProperties);
    };
    const auto topLevel = [&](uint32_t type, qsizetype body, qsizetype end) {
        if (type != fourcc("meta"))
            return true;
        sawMeta = true;
        // A full box: version and flags first.
        metaRead = end - body >= 4 && forEachBox(boxes, body + 4, end, inMeta);
        // The boxes after it are not needed, and may be cut off.
        return false;
    };
    // The result is of no use here, since topLevel returns false to stop at the meta box; sawMeta
    // and metaRead tell a deliberate stop from a failure.
    forEachBox(boxes, 0, boxes.size(), topLevel);
    if (!sawMeta || !metaRead)
        return std::nullopt;

    const auto pictureOf = [&](const Box& box) { return configurationPicture(boxes, box.body, box.end); };
    for (const uint32_t index : associated) {
        // Index 0 stands for no property, and an index beyond the list is passed over.
        if (index >= 1 && index <= properties.size() && properties[index - 1].type == fourcc("hvcC"))
            return pictureOf(properties[index - 1]);
    }
    int64_t largest = 0;
    for (const Box& box : properties) {
        if (box.type != fourcc("hvcC"))
            continue;
        const auto picture = pictureOf(box);
        if (!picture)
            return std::nullopt;
        largest = std::max(largest, *picture);
    }
    return largest;
}

std::optional<QByteArray> metaBox(int fd)
{
    // Item information and locations: kilobytes in a camera's file.
    constexpr uint64_t largestMeta = 16 << 20;
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    const int64_t fileSize = info.st_size;
    const auto readAt = [fd](int64_t offset, qsizetype length) -> std::optional<QByteArray> {
        QByteArray bytes(length, Qt::Uninitialized);
        qsizetype done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd, bytes.data() + done, std::size_t(length - done), offset + done);
            // An interrupted read is repeated, and a short one continues where it ended. End of
            // file before `length` bytes, as when the file shrinks meanwhile, fails.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            done += n;
        }
        return bytes;
    };
    for (int64_t at = 0; at + 8 <= fileSize;) {
        // Sixteen bytes cover the 64-bit size too. With fewer left, a size of 1 stays 1 and is
        // rejected below.
        const auto header = readAt(at, fileSize - at >= 16 ? 16 : 8);
        if (!header)
            return std::nullopt;
        uint64_t size = bigEndian(*header, 0, 4);
        const uint32_t type = uint32_t(bigEndian(*header, 4, 4));
        if (size == 1 && header->size() == 16)
            size = bigEndian(*header, 8, 8);
        else if (size == 0)
            size = uint64_t(fileSize - at);
        if (size < 8 || size > uint64_t(fileSize - at))
            return std::nullopt;
        // The size is checked before the buffer is allocated. The box is returned with its header,
        // so codedPicture finds it as a top-level box.
        if (type == fourcc("meta"))
            return size <= largestMeta ? readAt(at, qsizetype(size)) : std::nullopt;
        at += int64_t(size);
    }
    return std::nullopt;
}

} // namespace HevcPictureSize
