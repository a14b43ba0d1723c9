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
