#include "core/NaturalOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

int naturalSign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(NaturalOrderTest, SortKeysCompareAsTheNamesDo)
{
    const QStringList names{
        "file2", "file10", "File02", "file 2", "file", "FILE", "", "10", "9", "007", "0", "00", "x1y2", "x01y2",
        "x1y10", "1a", "a1", "a", "A", "b", "~", "!", "\u00e9t\u00e9", "\u00c9T\u00c9", "Stra\u00dfe", "a.b",
        // Arabic-Indic digits: numbers of their own script compare by value.
        "\u0645\u0644\u0641\u0662", "\u0645\u0644\u0641\u0661\u0660", "\u0645\u0644\u0641",
        QString::fromUtf8("\xF0\x9D\x9F\x8F"), // a digit beyond the BMP: two code units, no digit
        QString::fromUtf8("12345678901234567890123"), QString::fromUtf8("12345678901234567890124"),
    };
    for (const QString& a : names) {
        for (const QString& b : names) {
            const int keys = naturalSign(naturalSortKey(a).compare(naturalSortKey(b)));
            EXPECT_EQ(keys, naturalSign(naturalCompare(a, b))) << a.toStdString() << " | " << b.toStdString();
        }
    }
    EXPECT_LT(naturalCompare("file2", "file10"), 0);
    EXPECT_EQ(naturalCompare("File02", "file2"), 0);
    // Where numbers of two scripts meet, the keys put the scripts in order instead of the values.
    EXPECT_LT(naturalCompare("\u0662", "10"), 0);
    EXPECT_GT(naturalSortKey("\u0662"), naturalSortKey("10"));
    EXPECT_EQ(naturalCompare("\u0661\u0660", "10"), 0);
    EXPECT_GT(naturalSortKey("\u0661\u0660"), naturalSortKey("10"));
}

} // namespace
