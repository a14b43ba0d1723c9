/*
 * Covers the desktop file that starts the application at login: where it lies, what is written
 * into it, when it counts as on, and how failures are told. The fixture redirects the config
 * folder through the environment, and the entry's location follows that variable at the time of
 * the call. Tests then switch the entry on and off and look at the file itself, or write a file by
 * hand and ask how it is read. State lives in that file, not in the entry object.
 */
#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points XDG_CONFIG_HOME at a folder of the test's own, and back when done.
class AutostartEntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_CONFIG_HOME");
        // Kept apart from the value, because qgetenv gives an empty array both for a variable that
        // is unset and for one that is set to nothing.
        m_hadValue = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // The folder named here does not exist yet, so switching on has to create the whole path
        // down to the entry.
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    void TearDown() override
    {
        if (m_hadValue)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString entryFile() const { return config() + QStringLiteral("/autostart/cairnkeeper.desktop"); }
    // Gives an empty array when the file cannot be opened, so a missing entry fails the content
    // checks instead of stopping the test.
    QByteArray written() const
    {
        QFile file(entryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QByteArray& text) const
    {
        // The autostart folder may be missing when a test writes the entry by hand, and opening a
        // file does not create its folders.
        QDir().mkpath(QFileInfo(entryFile()).path());
        QFile file(entryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(AutostartEntryTest, OnWritesTheApplicationsEntryForTheBinaryAndOffDeletesIt)
{
    const AutostartEntry entry(QStringLiteral("/opt/cairnkeeper/bin/cairnkeeper"));
    // The location is returned as raw file name bytes, so the expected path is encoded the same
    // way before comparing.
    EXPECT_EQ(AutostartEntry::file(), QFile::encodeName(entryFile()).toStdString());
    EXPECT_FALSE(entry.isEnabled());

    // No value means success; a failure would carry its reason as text.
    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    const QByteArray text = written();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nName=Cairnkeeper\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/cairnkeeper/bin/cairnkeeper\"\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("@EXEC@"));
    // Exactly one line break at the end.
    EXPECT_TRUE(text.endsWith("\n") && !text.endsWith("\n\n"));
    // Written whole in place: no temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(entryFile()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cairnkeeper.desktop")});

    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(entry.isEnabled());
    // Off again, with nothing to delete, is no failure.
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
}

// Two layers of escaping are applied, quoting first and string escapes second. A dollar sign
// becomes backslash dollar, then its backslash is doubled, so the file holds two backslashes
// before it. One backslash in the path becomes two and then four. A line break needs just the
// string escape, so it ends as one backslash and an n.
TEST_F(AutostartEntryTest, TheBinarysPathIsQuotedAndEscapedForTheExecKey)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // As read back: string escapes first (\\ is one backslash), then the quoting rules inside
    // double quotes (\" \` \$ \\), and %% for a percent sign.
    const Case cases[] = {
        {"/opt/Cairn keeper/cairnkeeper", "\"/opt/Cairn keeper/cairnkeeper\""},
        {"/opt/say \"hi\"/ck", "\"/opt/say \\\\\"hi\\\\\"/ck\""},
        {"/opt/$HOME/ck", "\"/opt/\\\\$HOME/ck\""},
        {"/opt/`id`/ck", "\"/opt/\\\\`id\\\\`/ck\""},
        {"/opt/back\\slash/ck", "\"/opt/back\\\\\\\\slash/ck\""},
        {"/opt/100%/ck", "\"/opt/100%%/ck\""},
        {"/opt/line\nbreak/ck", "\"/opt/line\\nbreak/ck\""},
        {"/opt/Käse/ck", "\"/opt/Käse/ck\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AutostartEntry::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec));
    }
    // The whole entry carries it on one line.
    EXPECT_EQ(AutostartEntry(QStringLiteral("/opt/a\nHidden=true/ck")).setEnabled(true), std::nullopt);
    // Unescaped, the line break in this path would start a line of its own reading Hidden=true,
    // and the entry would switch itself off.
    EXPECT_TRUE(written().contains("\nExec=\"/opt/a\\nHidden=true/ck\"\n"));
    // Another binary's path gives the same answer, since the file decides and not the path held by
    // the object.
    EXPECT_TRUE(AutostartEntry(QStringLiteral("/x")).isEnabled());
}

// A file that exists is not enough to count as on. Hidden=true or the GNOME key set to false in
// the main group turns it off, with or without spaces around the equals sign.
TEST_F(AutostartEntryTest, AnEntrySwitchedOffByTheDesktopCountsAsOff)
{
    struct Case {
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=ck\n", true},
        {"[Desktop Entry]\nExec=ck\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=ck\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=ck\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=ck\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=ck\nX-GNOME-Autostart-enabled=true\n", true},
        // Keys of another group are not the entry's.
        {"[Desktop Entry]\nExec=ck\n[Desktop Action Quit]\nHidden=true\n", true},
    };
    // One object serves all the cases, so the file has to be read anew at each question.
    const AutostartEntry entry(QStringLiteral("/usr/bin/cairnkeeper"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        EXPECT_EQ(entry.isEnabled(), c.enabled);
    }
    // Switching on writes ours over the desktop's switched-off copy.
    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
}

TEST_F(AutostartEntryTest, AFileWhereTheFolderGoesFailsWithItsReason)
{
    QDir().mkpath(config());
    // A plain file now has the name the folder needs, so the folder cannot be made and nothing can
    // be written below it.
    QFile blocker(config() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AutostartEntry entry(QStringLiteral("/usr/bin/cairnkeeper"));
    const std::optional<QString> failure = entry.setEnabled(true);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(entry.isEnabled());
}

// The location is asked for but nothing is switched on here, because the answer lies in the real
// home folder.
TEST_F(AutostartEntryTest, AnEmptyOrRelativeConfigFolderMeansTheOneInHome)
{
    const std::string home =
        QFile::encodeName(QDir::homePath()).toStdString() + "/.config/autostart/cairnkeeper.desktop";
    for (const char* value : {"", "relative/config"}) {
        SCOPED_TRACE(value);
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(AutostartEntry::file(), home);
    }
}

TEST_F(AutostartEntryTest, AFolderWhoseNameIsNotTextIsTheOneWrittenTo)
{
    // TearDown restores the config variable but not HOME, so this test puts HOME back itself. The
    // loop uses EXPECT and not ASSERT, so a failed check still reaches that line.
    const QByteArray savedHome = qgetenv("HOME");
    // Bytes that are no UTF-8: decoded as text they would name another folder.
    const std::string odd = QFile::encodeName(m_dir.path()).toStdString() + "/h\xff\xfeme";
    struct Case {
        const char* what;
        const char* variable;
        std::string value;
        std::string file;
    } cases[] = {
        {"the home folder", "HOME", odd, odd + "/.config/autostart/cairnkeeper.desktop"},
        {"the config folder", "XDG_CONFIG_HOME", odd + "/conf", odd + "/conf/autostart/cairnkeeper.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has set this variable, and it would win over HOME in the first case.
        qunsetenv("XDG_CONFIG_HOME");
        qputenv(c.variable, QByteArray::fromStdString(c.value));
        EXPECT_EQ(AutostartEntry::file(), c.file);
        const AutostartEntry entry(QStringLiteral("/usr/bin/cairnkeeper"));
        EXPECT_EQ(entry.setEnabled(true), std::nullopt);
        // The standard library takes the bytes as they are, where a check through QString could
        // look for a different name.
        EXPECT_TRUE(std::filesystem::exists(c.file));
        EXPECT_TRUE(entry.isEnabled());
        EXPECT_EQ(entry.setEnabled(false), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(c.file));
        EXPECT_FALSE(entry.isEnabled());
    }
    qputenv("HOME", savedHome);
}

} // namespace
