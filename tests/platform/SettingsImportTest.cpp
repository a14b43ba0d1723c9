/*
 * Checks the one-time import of settings stored under a previous identifier. Each test writes a
 * previous file, opens the current settings on a file of its own or on the same one, and runs the
 * import. Values already present win, missing keys are copied with their type, and a flag stored
 * in the current settings marks the import as done. Later calls find that flag and copy nothing.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The key under which the current settings remember that the import has run.
const QString flag = QStringLiteral("settingsFromOldBundleID");

class SettingsImportTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The previous identifier's settings, written the way that program wrote them.
    QString previousWith(const std::map<QString, QVariant>& values)
    {
        const QString file = path(QStringLiteral("previous.ini"));
        QSettings old(file, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            old.setValue(key, value);
        // Forces the values to disk, because the tests also compare the file's bytes.
        old.sync();
        return file;
    }

    QByteArray contents(const QString& file) const
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsImportTest, CurrentValuesWinAndMissingKeysAreCopiedWithTheirType)
{
    // The length is given because the bytes end in a zero, which would otherwise be lost. The
    // value is a map holding binary data, so a copy made through plain text would show.
    const QVariantMap bookmarks{{QStringLiteral("1234-ABCD"), QByteArray("\x01grant\x00", 7)}};
    const QString previous = previousWith({
        {QStringLiteral("thumbsLimitGB"), 50},
        {QStringLiteral("askPurchaseDate"), true},
        {QStringLiteral("rescanPolicy"), QStringLiteral("weekly")},
        {QStringLiteral("thumbsOffDrives"), QStringList{QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("driveBookmarks"), bookmarks},
        {QStringLiteral("window/main"), QStringLiteral("10,10,800,600")},
    });
    const QByteArray before = contents(previous);

    Settings current(path(QStringLiteral("current.ini")));
    // Set before the import, so the previous value of 50 must not replace it.
    current.setValue(QStringLiteral("thumbsLimitGB"), 20);
    current.importFromOldBundleID(previous);

    EXPECT_EQ(current.integer(QStringLiteral("thumbsLimitGB"), 0), 20);
    EXPECT_TRUE(current.boolean(QStringLiteral("askPurchaseDate"), false));
    EXPECT_EQ(current.text(QStringLiteral("rescanPolicy")), QStringLiteral("weekly"));
    EXPECT_EQ(current.textList(QStringLiteral("thumbsOffDrives")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(current.value(QStringLiteral("driveBookmarks")).toMap(), bookmarks);
    EXPECT_EQ(current.text(QStringLiteral("window/main")), QStringLiteral("10,10,800,600"));
    EXPECT_TRUE(current.boolean(flag, false));
    // The previous settings are only read.
    EXPECT_EQ(contents(previous), before);

    // Once imported, later changes of the previous settings stay there.
    QSettings(previous, QSettings::IniFormat).setValue(QStringLiteral("connectedFirst"), true);
    // The temporary above has written its key by the end of its statement, so the key is there to
    // be copied and only the flag prevents it.
    current.importFromOldBundleID(previous);
    EXPECT_FALSE(current.contains(QStringLiteral("connectedFirst")));
}

TEST_F(SettingsImportTest, WithoutPreviousSettingsTheImportIsDoneForGood)
{
    const QString previous = path(QStringLiteral("previous.ini"));
    Settings current(path(QStringLiteral("current.ini")));
    current.importFromOldBundleID(previous);
    EXPECT_TRUE(current.boolean(flag, false));
    // Looking for previous settings must not create their file.
    EXPECT_FALSE(QFile::exists(previous));

    // The file appears after the import was marked as done, and is therefore ignored.
    previousWith({{QStringLiteral("askOnConnect"), false}});
    current.importFromOldBundleID(previous);
    EXPECT_FALSE(current.contains(QStringLiteral("askOnConnect")));
}

TEST_F(SettingsImportTest, SettingsKeptInThePreviousFileItselfCopyNothing)
{
    const QString previous = previousWith({{QStringLiteral("appearance"), QStringLiteral("dark")}});
    Settings current(previous);
    current.importFromOldBundleID(previous);
    EXPECT_TRUE(current.boolean(flag, false));
    // The original key and the flag, nothing more.
    EXPECT_EQ(current.keys().size(), 2);
}

TEST_F(SettingsImportTest, AFlagStoredAsOtherTextDoesNotStopTheImport)
{
    const QString previous = previousWith({{QStringLiteral("appIcon"), QStringLiteral("neon")}});
    Settings current(path(QStringLiteral("current.ini")));
    // Qt's own conversion would take this text as true and skip the import, so the flag needs a
    // stricter reading than that.
    current.setValue(flag, QStringLiteral("yes"));
    current.importFromOldBundleID(previous);
    EXPECT_EQ(current.text(QStringLiteral("appIcon")), QStringLiteral("neon"));
    EXPECT_TRUE(current.boolean(flag, false));
}

// The user's own settings fall back to the organisation-wide file, as the defaults fall back to
// the global domain: a key found there is not copied.
TEST_F(SettingsImportTest, KeysTheFallbackFilesYieldAreNotCopied)
{
    const QString config = path(QStringLiteral("config"));
    // The path applies to the whole process and to settings objects made afterwards, so it is set
    // before the shared settings are first used here.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    // With no application name this opens the organisation-wide file, which the user's settings
    // consult for keys they lack.
    QSettings global(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Cairnkeeper"));
    global.setValue(QStringLiteral("languages"), QStringLiteral("de"));
    global.sync();

    const QString previous = previousWith({{QStringLiteral("languages"), QStringLiteral("en")},
                                           {QStringLiteral("gridScale"), 1.5}});
    Settings& user = Settings::shared();
    // Stops the test before the import if the shared settings lie outside the temporary folder, as
    // it would then write into a real settings file.
    ASSERT_TRUE(user.fileName().startsWith(config));
    user.importFromOldBundleID(previous);

    // Opened by file name, so it has no fallback and shows just what the user's own file holds.
    // That tells a copied key from one merely found through the organisation-wide file.
    const QSettings own(user.fileName(), QSettings::IniFormat);
    EXPECT_FALSE(own.contains(QStringLiteral("languages")));
    EXPECT_EQ(user.text(QStringLiteral("languages")), QStringLiteral("de"));
    // A key that no fallback supplies is still copied, so the import did run.
    EXPECT_EQ(user.real(QStringLiteral("gridScale"), 1.0), 1.5);
}

} // namespace
