/*
 * Checks how Settings turns the text of an INI file into typed values and writes them back. Most
 * tests pass a handwritten section through withFile and ask for keys with a default that tells a
 * fallback from a parsed value. The last one writes through one Settings, syncs, and reads the
 * same file with a second.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public testing::Test {
protected:
    // Writes an INI file by hand, the way it looks on disk, and opens it.
    Settings& withFile(const QByteArray& contents)
    {
        const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("[General]\n" + contents);
        file.close();
        // Replaces the Settings of an earlier call, so a reference returned before must not be
        // used again.
        m_settings = std::make_unique<Settings>(path);
        return *m_settings;
    }

    // Declared before m_settings and so destroyed after it: the folder outlives the object using a
    // file in it.
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
};

struct BoolCase {
    const char* stored; // nullptr: key absent
    bool defaultValue;
    bool expected;
};

TEST_F(SettingsTest, OnlyTheTextsTrueAndFalseAreBooleans)
{
    // Each rejected text has the default a lenient parser would contradict: "NO" with true must
    // give true, "1" with false must give false.
    const BoolCase cases[] = {
        {nullptr, true, true},  {nullptr, false, false}, {"true", false, true}, {"false", true, false},
        {"NO", true, true},     {"YES", false, false},   {"1", false, false},   {"0", true, true},
        {"TRUE", false, false}, {"", true, true},
    };
    for (const BoolCase& c : cases) {
        // A nullptr leaves the key out, while "" writes "flag=", a key that is present but empty.
        Settings& s = withFile(c.stored ? QByteArray("flag=") + c.stored + "\n" : QByteArray());
        EXPECT_EQ(s.boolean(QStringLiteral("flag"), c.defaultValue), c.expected)
            << "stored: " << (c.stored ? c.stored : "(absent)");
    }
}

TEST_F(SettingsTest, AskOnConnectStoredAsNoStillReadsTrue)
{
    EXPECT_TRUE(withFile("askOnConnect=NO\n").askOnConnect());
    EXPECT_TRUE(withFile("").askOnConnect());
    EXPECT_FALSE(withFile("askOnConnect=false\n").askOnConnect());
}

TEST_F(SettingsTest, NumbersMustParseCompletely)
{
    // The quotes around g keep its comma from splitting the value into a list.
    Settings& s = withFile("a=20\nb=20x\nc=\nd=2.5\ne=-7\nf=abc\ng=\"1, 2\"\n");
    EXPECT_EQ(s.integer(QStringLiteral("a"), 1), 20);
    EXPECT_EQ(s.integer(QStringLiteral("b"), 1), 1);
    EXPECT_EQ(s.integer(QStringLiteral("c"), 1), 1);
    // No rounding or cutting: 2.5 is not 2 but the default, 1.
    EXPECT_EQ(s.integer(QStringLiteral("d"), 1), 1);
    EXPECT_EQ(s.integer(QStringLiteral("e"), 1), -7);
    EXPECT_EQ(s.integer(QStringLiteral("missing"), 5), 5);
    EXPECT_DOUBLE_EQ(s.real(QStringLiteral("d"), 0), 2.5);
    EXPECT_DOUBLE_EQ(s.real(QStringLiteral("a"), 0), 20);
    EXPECT_DOUBLE_EQ(s.real(QStringLiteral("f"), 1.5), 1.5);
    EXPECT_EQ(s.text(QStringLiteral("g")), QStringLiteral("1, 2"));
}

TEST_F(SettingsTest, ValuesOfAnotherTypeReadAsTheDefault)
{
    Settings& s = withFile("list=a, b\nname=hello\n");
    // The unquoted comma makes this a list of two, which text() does not join again.
    EXPECT_EQ(s.text(QStringLiteral("list"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(s.textList(QStringLiteral("list")), (QStringList{"a", "b"}));
    EXPECT_EQ(s.textList(QStringLiteral("name")), QStringList{"hello"});
    EXPECT_EQ(s.integer(QStringLiteral("name"), 3), 3);
}

TEST_F(SettingsTest, WrittenValuesReadBackAfterReopeningAndSignalTheirKey)
{
    Settings& s = withFile("");
    QSignalSpy spy(&s, &Settings::valueChanged);
    s.setValue(QStringLiteral("askOnConnect"), false);
    s.setValue(QStringLiteral("thumbsLimitGB"), 20);
    // The comma must survive the trip to disk as part of one text, not come back as a list.
    s.setValue(QStringLiteral("label"), QStringLiteral("a, b"));
    s.sync();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("askOnConnect"));

    Settings reopened(s.fileName());
    EXPECT_FALSE(reopened.askOnConnect());
    EXPECT_EQ(reopened.integer(QStringLiteral("thumbsLimitGB"), 0), 20);
    EXPECT_EQ(reopened.text(QStringLiteral("label")), QStringLiteral("a, b"));

    reopened.remove(QStringLiteral("askOnConnect"));
    EXPECT_FALSE(reopened.contains(QStringLiteral("askOnConnect")));
    // With the stored false gone, the built-in default of true applies again.
    EXPECT_TRUE(reopened.askOnConnect());
}

} // namespace
