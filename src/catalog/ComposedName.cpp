/*
 * less orders names by the bytes of the keys sortKey builds afresh on each call, and sortKey
 * composes a name only after isValidUtf8 accepts it.
 */
#include "catalog/ComposedName.h"

#include <QString>

namespace ComposedName {

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off at the end is refused before its
        // missing bytes are read. For E0 80 80, low is A0, so the second byte 80 fails.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

std::string sortKey(std::string_view name)
{
    bool ascii = true;
    for (const char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII is already composed, and decoding invalid bytes would replace them, which could make
    // different names equal. Otherwise an e with a combining acute accent, 65 CC 81, becomes C3
    // A9.
    if (ascii || !isValidUtf8(name))
        return std::string(name);
    const QByteArray composed = QString::fromUtf8(name.data(), qsizetype(name.size()))
                                    .normalized(QString::NormalizationForm_C)
                                    .toUtf8();
    return std::string(composed.constData(), std::size_t(composed.size()));
}

bool less(std::string_view a, std::string_view b)
{
    return sortKey(a) < sortKey(b);
}

} // namespace ComposedName
