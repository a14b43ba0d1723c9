#include "core/NaturalOrder.h"

namespace {

qsizetype digitRunEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i;
}

} // namespace

int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype ai = digitRunEnd(a, i), bj = digitRunEnd(b, j);
            // Leading zeros do not make a number larger.
            qsizetype as = i, bs = j;
            while (as + 1 < ai && a[as] == u'0')
                ++as;
            while (bs + 1 < bj && b[bs] == u'0')
                ++bs;
            const qsizetype alen = ai - as, blen = bj - bs;
            if (alen != blen)
                return alen < blen ? -1 : 1;
            for (qsizetype k = 0; k < alen; ++k) {
                const int da = a[as + k].digitValue(), db = b[bs + k].digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = ai;
            j = bj;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca.unicode() < cb.unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::u32string naturalSortKey(const QString& name)
{
    // A run of digits is its script's zero (where it stands against other characters, as each of
    // its digits would), its length without leading zeros, then its digits' values; any other
    // character its case-folded code unit.
    std::u32string key;
    key.reserve(static_cast<std::size_t>(name.size()));
    qsizetype i = 0;
    while (i < name.size()) {
        if (!name[i].isDigit()) {
            key.push_back(name[i].toCaseFolded().unicode());
            ++i;
            continue;
        }
        const qsizetype end = digitRunEnd(name, i);
        qsizetype start = i;
        while (start + 1 < end && name[start] == u'0')
            ++start;
        key.push_back(static_cast<char32_t>(name[i].unicode() - name[i].digitValue()));
        key.push_back(static_cast<char32_t>(end - start));
        for (qsizetype k = start; k < end; ++k)
            key.push_back(static_cast<char32_t>(name[k].digitValue()));
        i = end;
    }
    return key;
}
