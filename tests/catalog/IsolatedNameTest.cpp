#include "catalog/IsolatedName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IsolationCase {
    const char* what;
    std::string name; // as bytes from the outside world
    QString shown;
};

TEST(IsolatedName, KeepsTheNameInsideItsOwnIsolate)
{
    const IsolationCase cases[] = {
        {"plain ASCII", "Photos 2021", QStringLiteral("\u2068Photos 2021\u2069")},
        {"empty", "", QStringLiteral("\u2068\u2069")},
        {"override shown, not obeyed", "Bad\u202eRTL", QStringLiteral("\u2068Bad\u27e8RLO\u27e9RTL\u2069")},
        {"line feed", "Bad\nLabel", QStringLiteral("\u2068Bad\u21b5Label\u2069")},
        {"CR LF is one break", "a\r\nb", QStringLiteral("\u2068a\u21b5b\u2069")},
        {"line separator", "a\u2028b", QStringLiteral("\u2068a\u21b5b\u2069")},
        {"not UTF-8", "L\xff", QStringLiteral("\u2068L\ufffd\u2069")},
        {"stray closer shown", "a\u2069\u202eb", QStringLiteral("\u2068a\u27e8PDI\u27e9\u27e8RLO\u27e9b\u2069")},
        {"open isolate shown", "a\u2067b", QStringLiteral("\u2068a\u27e8RLI\u27e9b\u2069")},
        {"balanced isolate shown", "a\u2066b\u2069c", QStringLiteral("\u2068a\u27e8LRI\u27e9b\u27e8PDI\u27e9c\u2069")},
        {"every explicit control", "\u202a\u202b\u202c\u202d\u2068",
         QStringLiteral("\u2068\u27e8LRE\u27e9\u27e8RLE\u27e9\u27e8PDF\u27e9\u27e8LRO\u27e9\u27e8FSI\u27e9\u2069")},
        {"implicit marks obeyed", "a\u200fb\u200ec", QStringLiteral("\u2068a\u200fb\u200ec\u2069")},
        {"right-to-left letters kept", "\u05e9\u05dc\u05d5\u05dd", QStringLiteral("\u2068\u05e9\u05dc\u05d5\u05dd\u2069")},
    };
    for (const IsolationCase& c : cases)
        EXPECT_EQ(isolatedName(c.name), c.shown) << c.what;
}

TEST(IsolatedName, APlainNameReadsTheSameWithoutTheMarks)
{
    QString shown = isolatedName(std::string("Backup Disk – 2 TB"));
    shown.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(shown, QStringLiteral("Backup Disk – 2 TB"));
}

// The spoof of a name that reorders itself: drawn, the override would turn "gnp.exe" into
// "exe.png". Shown, its letters stay in their stored order and the override is a visible mark.
TEST(IsolatedName, AnOverrideCannotReorderTheNamesOwnLetters)
{
    const QString shown = isolatedName(std::string("\u202egnp.exe"));
    EXPECT_EQ(shown, QStringLiteral("\u2068\u27e8RLO\u27e9gnp.exe\u2069"));
    EXPECT_FALSE(shown.contains(QChar(0x202E)));
    // Only our own isolate remains among the direction controls.
    EXPECT_EQ(shown.count(QChar(0x2068)), 1);
    EXPECT_EQ(shown.count(QChar(0x2069)), 1);
}

} // namespace
