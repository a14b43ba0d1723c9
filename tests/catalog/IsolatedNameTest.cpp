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
        {"override ends at the closer", "Bad\u202eRTL", QStringLiteral("\u2068Bad\u202eRTL\u2069")},
        {"line feed", "Bad\nLabel", QStringLiteral("\u2068Bad\u21b5Label\u2069")},
        {"CR LF is one break", "a\r\nb", QStringLiteral("\u2068a\u21b5b\u2069")},
        {"line separator", "a\u2028b", QStringLiteral("\u2068a\u21b5b\u2069")},
        {"not UTF-8", "L\xff", QStringLiteral("\u2068L\ufffd\u2069")},
        {"stray closer dropped", "a\u2069\u202eb", QStringLiteral("\u2068a\u202eb\u2069")},
        {"open isolate closed", "a\u2067b", QStringLiteral("\u2068a\u2067b\u2069\u2069")},
        {"balanced isolate kept", "a\u2066b\u2069c", QStringLiteral("\u2068a\u2066b\u2069c\u2069")},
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

} // namespace
