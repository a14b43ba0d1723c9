/*
 * Checks how thumbnail preferences are read from and written to an ini file in a temporary
 * directory. The fixture lays a ThumbnailSettings over a raw Settings, so a test writes a key
 * through one and reads it through the other, in either direction. Tests that look at what reached
 * the disk call sync first and then open a second Settings on the same file.
 */
#include "thumbnails/ThumbnailSettings.h"

#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ThumbnailSettingsTest : public testing::Test {
protected:
    // Order matters: the settings take their path from this directory and m_thumbs is built on
    // m_settings. Destruction runs the other way, so the directory goes last.
    QTemporaryDir m_dir;
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    ThumbnailSettings m_thumbs{m_settings};
};

TEST_F(ThumbnailSettingsTest, MissingKeysReadAsTheirDefaults)
{
    EXPECT_TRUE(m_thumbs.enabled());
    EXPECT_EQ(m_thumbs.kinds(), (std::set<MediaKind>{MediaKind::photo, MediaKind::raw, MediaKind::video}));
    EXPECT_EQ(m_thumbs.size(), ThumbSize::m);
    EXPECT_EQ(m_thumbs.size().pixelSize(), 256);
    EXPECT_EQ(m_thumbs.limitGB(), 20);
}

TEST_F(ThumbnailSettingsTest, ValuesOfAnotherTypeReadAsDefaults)
{
    struct Case {
        const char* size;
        ThumbSize expected;
    };
    // Matching is exact: "L" and "large" fall back to m, as the empty text does.
    for (const Case c : {Case{"s", ThumbSize::s}, Case{"l", ThumbSize::l}, Case{"m", ThumbSize::m},
                         Case{"L", ThumbSize::m}, Case{"large", ThumbSize::m}, Case{"", ThumbSize::m}}) {
        m_settings.setValue(QStringLiteral("thumbsSize"), QString::fromLatin1(c.size));
        EXPECT_EQ(m_thumbs.size(), c.expected) << c.size;
    }
    m_settings.setValue(QStringLiteral("thumbsLimitGB"), QStringLiteral("lots"));
    EXPECT_EQ(m_thumbs.limitGB(), 20);
    // A fraction is kept, not rounded.
    m_settings.setValue(QStringLiteral("thumbsLimitGB"), 2.5);
    EXPECT_EQ(m_thumbs.limitGB(), 2.5);
    m_settings.setValue(QStringLiteral("thumbsRaw"), false);
    // The text "no" does not count as false, so video stays among the kinds, while the text
    // "false" below does switch thumbnails off.
    m_settings.setValue(QStringLiteral("thumbsVideos"), QStringLiteral("no"));
    m_settings.setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
    EXPECT_EQ(m_thumbs.kinds(), (std::set<MediaKind>{MediaKind::photo, MediaKind::video}));
    EXPECT_FALSE(m_thumbs.enabled());
}

TEST_F(ThumbnailSettingsTest, OffDrivesAreStoredSorted)
{
    // Sorting is by character code: A is 65, a is 97 and b is 98.
    m_thumbs.setOffDrives({"b-uuid", "A-uuid", "a-uuid"});
    EXPECT_EQ(m_settings.textList(QStringLiteral("thumbsOffDrives")), (QStringList{"A-uuid", "a-uuid", "b-uuid"}));
}

TEST_F(ThumbnailSettingsTest, TheLastDriveSwitchedBackOnLeavesNoKeyInTheFile)
{
    // Another setting keeps the file.
    m_settings.setValue(QStringLiteral("thumbsSize"), QStringLiteral("l"));
    m_thumbs.setOffDrives({"A-uuid"});
    m_thumbs.setOffDrives({});
    m_settings.sync();
    QFile file(m_settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("thumbsOffDrives")) << stored.constData();
    // QSettings writes an invalid QVariant as @Invalid(), which is what clearing by value could
    // leave behind.
    EXPECT_FALSE(stored.contains("@Invalid")) << stored.constData();
    Settings again(m_settings.fileName());
    EXPECT_TRUE(ThumbnailSettings::offDrives(again).empty());
    // Switched off again later, the list starts afresh.
    m_thumbs.setOffDrives({"B-uuid"});
    EXPECT_EQ(m_thumbs.offDrives(), std::set<std::string>{"B-uuid"});
}

TEST_F(ThumbnailSettingsTest, AnOffDriveKeyThatIsNotUtf8ReadsBackUnchanged)
{
    // The bytes ff and fe never occur in UTF-8, so a plain trip through QString would lose them.
    // The percent sign must survive whatever escaping the stored form uses.
    const std::set<std::string> keys = {"\xff\xfe-label", "caf\xc3\xa9 1", "50%", "1234-ABCD"};
    m_thumbs.setOffDrives(keys);
    EXPECT_EQ(m_thumbs.offDrives(), keys);
    // Through the settings file too, as the next start reads it.
    m_settings.sync();
    Settings again(m_dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(ThumbnailSettings::offDrives(again), keys);
    // Keys stored as plain text before read as themselves.
    m_settings.setValue(QStringLiteral("thumbsOffDrives"), QStringList{"1234-ABCD", "6f1c2a9e-77b0-4c1e-9d0a"});
    EXPECT_EQ(m_thumbs.offDrives(), (std::set<std::string>{"1234-ABCD", "6f1c2a9e-77b0-4c1e-9d0a"}));
}

} // namespace
