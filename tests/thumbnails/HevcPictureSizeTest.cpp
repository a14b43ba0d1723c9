/*
 * Checks how the coded picture size of an HEIF item is read, first from boxes built by hand and
 * then from a real encode. The hand-made input nests upward: sps() yields a parameter set, hvcC()
 * wraps it as a property, and heifFile() links properties to items. The second test takes the item
 * id from libheif, then reads the size both from the whole file in memory and from the meta box
 * fetched through a descriptor.
 */
#include "thumbnails/HevcPictureSize.h"

#include "thumbnails/HeicCodec.h"

#include "HostileSet.h"

#include <QImage>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <vector>

namespace {

QByteArray box(const char* type, const QByteArray& body)
{
    // The big-endian size counts its own 8 header bytes: a 12-byte body gives 20, written 00 00 00
    // 14.
    QByteArray out(4, '\0');
    const auto size = uint32_t(body.size() + 8);
    for (int i = 0; i < 4; ++i)
        out[i] = char(size >> (24 - 8 * i));
    return out + type + body;
}

// The start of a sequence parameter set up to its picture size, with `subLayers` sub-layers
// whose profile and level are present.
QByteArray sps(uint32_t width, uint32_t height, int subLayers = 0)
{
    HostileSet::BitWriter bits;
    bits.u(0x4201, 16); // NAL unit type 33
    bits.u(0, 4);
    bits.u(uint64_t(subLayers), 3);
    bits.u(1, 1);
    // u() writes zeros for bit positions from 64 up, so one call can cover 88 bits.
    bits.u(0, 88);
    bits.u(93, 8);
    for (int i = 0; i < subLayers; ++i)
        bits.u(3, 2);
    if (subLayers > 0) {
        // Once there is a sub-layer, the flag pairs are filled up to eight: two sub-layers give 4
        // flag bits and 12 of padding.
        for (int i = subLayers; i < 8; ++i)
            bits.u(0, 2);
    }
    for (int i = 0; i < subLayers; ++i) {
        bits.u(0, 88);
        bits.u(90, 8);
    }
    bits.ue(0);
    bits.ue(1); // 4:2:0
    bits.ue(width);
    bits.ue(height);
    bits.u(1, 1);
    return bits.nal();
}

QByteArray hvcC(const QByteArray& nal)
{
    QByteArray body(22, '\0');
    body[0] = 1;
    body += char(1); // one array
    body += char(33);
    body += QByteArray("\0\x01", 2);
    body += char(nal.size() >> 8);
    body += char(nal.size() & 0xff);
    return box("hvcC", body + nal);
}

// A heifFile's top-level boxes: the properties, and for each item the properties it has (counting
// from 1).
QByteArray heifFile(const std::vector<QByteArray>& properties, const std::vector<std::pair<int, std::vector<int>>>& items)
{
    QByteArray ipco;
    for (const QByteArray& p : properties)
        ipco += p;
    QByteArray ipma("\0\0\0\0", 4);
    // Only the last byte of the 32-bit item count is filled, so at most 255 items fit; an index
    // shares its byte with the 0x80 flag and must stay below 128.
    ipma += QByteArray(3, '\0') + char(items.size());
    for (const auto& [id, indexes] : items) {
        ipma += char(id >> 8);
        ipma += char(id & 0xff);
        ipma += char(indexes.size());
        for (const int index : indexes)
            ipma += char(0x80 | index);
    }
    const QByteArray meta = box("meta", QByteArray(4, '\0') + box("iprp", box("ipco", ipco) + box("ipma", ipma)));
    return box("ftyp", "heic") + meta + box("mdat", QByteArray(16, 'x'));
}

TEST(HevcPictureSize, TheCodedPictureOfAnItemIsReadFromItsParameterSet)
{
    const QByteArray ispe = box("ispe", QByteArray(12, '\0'));
    const QByteArray bytes =
        heifFile({ispe, hvcC(sps(16384, 16384)), hvcC(sps(320, 240, 2))}, {{1, {1, 2}}, {2, {1, 3}}, {3, {1}}});
    EXPECT_EQ(HevcPictureSize::codedPicture(bytes, 1), 16384LL * 16384);
    EXPECT_EQ(HevcPictureSize::codedPicture(bytes, 2), 320 * 240);
    // An item without a configuration of its own, a grid: the largest there is.
    EXPECT_EQ(HevcPictureSize::codedPicture(bytes, 3), 16384LL * 16384);
    // The meta box alone, as read from a heifFile.
    EXPECT_EQ(HevcPictureSize::codedPicture(bytes.mid(12, bytes.size() - 12 - 24), 2), 320 * 240);

    EXPECT_EQ(HevcPictureSize::codedPicture(heifFile({ispe}, {{1, {1}}}), 1), 0) << "no HEVC: AVIF";
    // Unlike the 0 above, damage gives no value: a parameter set cut inside its profile bits, a
    // file ending just after the ipco header (12 + 8 + 4 + 8 + 8 = 40), a box size below its own
    // 8-byte header, and no bytes at all.
    for (const QByteArray& broken :
         {heifFile({hvcC(sps(64, 64).left(8))}, {{1, {1}}}), bytes.left(40), QByteArray("\0\0\0\x07meta", 8), QByteArray()})
        EXPECT_EQ(HevcPictureSize::codedPicture(broken, 1), std::nullopt) << broken.toHex().toStdString();
}

TEST(HevcPictureSize, AnEncodedFileGivesItsCodedSize)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const auto heic = HeicCodec::encode(image);
    ASSERT_TRUE(heic.has_value());
    heif_context* context = heif_context_alloc();
    ASSERT_EQ(
        heif_context_read_from_memory_without_copy(context, heic->constData(), std::size_t(heic->size()), nullptr).code,
        heif_error_Ok);
    heif_item_id id = 0;
    heif_context_get_primary_image_ID(context, &id);
    heif_context_free(context);
    EXPECT_EQ(HevcPictureSize::codedPicture(*heic, id), 640 * 480);

    QTemporaryFile onDisk;
    ASSERT_TRUE(onDisk.open());
    onDisk.write(*heic);
    // The descriptor sees only what has left Qt's write buffer, so this must come before metaBox.
    onDisk.flush();
    const auto meta = HevcPictureSize::metaBox(int(onDisk.handle()));
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(HevcPictureSize::codedPicture(*meta, id), 640 * 480);
}

} // namespace
