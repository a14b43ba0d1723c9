#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <vector>

// A small DNG written by hand: a 64 × 64 Bayer raw of 16-bit samples in a sub-IFD, and in the
// first IFD, when given, a JPEG preview; the orientation tag sits in the first IFD, as cameras
// write it.
class DngFixture {
public:
    static QByteArray make(const QByteArray& jpegPreview, uint16_t orientation)
    {
        constexpr uint32_t side = 64;
        QByteArray raw;
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x)
                appendShort(raw, uint16_t(((x * 37 + y * 11) * 16) % 4096));
        }
        // Offsets are found in a second pass, once every size is known.
        uint32_t subOffset = 0;
        uint32_t previewOffset = 0;
        uint32_t rawOffset = 0;
        QByteArray file;
        for (int pass = 0; pass < 2; ++pass) {
            Ifd first;
            if (!jpegPreview.isEmpty()) {
                first.add(0x00FE, long_, {1});
                first.add(0x0100, long_, {64});
                first.add(0x0101, long_, {32});
                first.add(0x0103, short_, {7});
                first.add(0x0106, short_, {6});
                first.add(0x0111, long_, {previewOffset});
                first.add(0x0115, short_, {3});
                first.add(0x0117, long_, {uint32_t(jpegPreview.size())});
            }
            first.addText(0x010F, "Test");
            first.addText(0x0110, "Camera");
            first.add(0x0112, short_, {orientation});
            first.add(0x014A, long_, {subOffset});
            first.addBytes(0xC612, {1, 4, 0, 0});
            first.addText(0xC614, "Test Camera");

            Ifd sub;
            sub.add(0x00FE, long_, {0});
            sub.add(0x0100, long_, {side});
            sub.add(0x0101, long_, {side});
            sub.add(0x0102, short_, {16});
            sub.add(0x0103, short_, {1});
            sub.add(0x0106, short_, {32803});
            sub.add(0x0111, long_, {rawOffset});
            sub.add(0x0115, short_, {1});
            sub.add(0x0116, long_, {side});
            sub.add(0x0117, long_, {uint32_t(raw.size())});
            sub.add(0x828D, short_, {2, 2});
            sub.addBytes(0x828E, {0, 1, 1, 2});
            sub.add(0xC61D, long_, {4095});

            file = QByteArray("II*\0", 4);
            appendLong(file, 8);
            file += first.bytes(uint32_t(file.size()));
            subOffset = uint32_t(file.size());
            file += sub.bytes(subOffset);
            previewOffset = uint32_t(file.size());
            file += jpegPreview;
            if (file.size() % 2)
                file += '\0';
            rawOffset = uint32_t(file.size());
            file += raw;
        }
        return file;
    }

private:
    enum Type : uint16_t { byte_ = 1, ascii_ = 2, short_ = 3, long_ = 4 };

    static void appendShort(QByteArray& out, uint16_t v)
    {
        out += char(v & 0xff);
        out += char(v >> 8);
    }
    static void appendLong(QByteArray& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xff);
    }

    class Ifd {
    public:
        void add(uint16_t tag, Type type, const std::vector<uint32_t>& values)
        {
            QByteArray data;
            for (uint32_t v : values) {
                if (type == short_)
                    appendShort(data, uint16_t(v));
                else
                    appendLong(data, v);
            }
            m_entries[tag] = {type, uint32_t(values.size()), data};
        }
        void addText(uint16_t tag, const char* text)
        {
            const QByteArray data = QByteArray(text) + '\0';
            m_entries[tag] = {ascii_, uint32_t(data.size()), data};
        }
        void addBytes(uint16_t tag, const std::vector<uint8_t>& bytes)
        {
            QByteArray data;
            for (uint8_t b : bytes)
                data += char(b);
            m_entries[tag] = {byte_, uint32_t(data.size()), data};
        }
        // The directory at `offset`, followed by the values too long to fit in their entries.
        QByteArray bytes(uint32_t offset) const
        {
            QByteArray directory;
            QByteArray extra;
            const uint32_t extraOffset = offset + 2 + 12 * uint32_t(m_entries.size()) + 4;
            appendShort(directory, uint16_t(m_entries.size()));
            for (const auto& [tag, entry] : m_entries) {
                appendShort(directory, tag);
                appendShort(directory, entry.type);
                appendLong(directory, entry.count);
                if (entry.data.size() <= 4) {
                    directory += entry.data.leftJustified(4, '\0');
                } else {
                    appendLong(directory, extraOffset + uint32_t(extra.size()));
                    extra += entry.data;
                    if (extra.size() % 2)
                        extra += '\0';
                }
            }
            appendLong(directory, 0);
            return directory + extra;
        }

    private:
        struct Entry {
            Type type;
            uint32_t count;
            QByteArray data;
        };
        std::map<uint16_t, Entry> m_entries;
    };
};
