/*
 * Checks which icon a catalog entry gets from its type identifier and folder flag. Tests compare
 * cache keys where two entries must share one icon, and rendered pixels where separately made
 * icons must look alike. The fixture saves and restores the icon theme settings, which are global
 * to the process and would otherwise leak into other tests.
 */
#include "ui/kit/FileIcon.h"

#include "catalog/Entry.h"
#include "platform/TypeRegistry.h"

#include <QIcon>

#include <gtest/gtest.h>

namespace {

Entry entry(std::optional<std::string> uti, bool isDir)
{
    Entry e;
    e.uti = std::move(uti);
    e.isDir = isDir;
    return e;
}

QImage picture(const QIcon& icon)
{
    // One size, ratio and format for both sides, so image equality comes down to the pixels.
    return icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Without an icon theme, so our own icons answer.
class FileIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The old settings are read before the calls below overwrite them.
        m_theme = QIcon::themeName();
        m_paths = QIcon::themeSearchPaths();
        m_fallbackPaths = QIcon::fallbackSearchPaths();
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setThemeName(m_theme);
    }

private:
    QString m_theme;
    QStringList m_paths, m_fallbackPaths;
};

TEST_F(FileIconTest, Keys)
{
    // Without an identifier the folder flag picks the key; with one, as for the JPEG, the
    // identifier itself is the key.
    EXPECT_EQ(fileIconKey(entry(std::nullopt, true)), QStringLiteral("inode/directory"));
    EXPECT_EQ(fileIconKey(entry(std::nullopt, false)), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(fileIconKey(entry("image/jpeg", false)), QStringLiteral("image/jpeg"));
}

TEST_F(FileIconTest, AFolderWithAndWithoutItsTypeSharesOneIcon)
{
    const QIcon bare = fileIcon(entry(std::nullopt, true));
    const QIcon typed = fileIcon(entry("inode/directory", true));
    EXPECT_FALSE(bare.isNull());
    EXPECT_EQ(bare.cacheKey(), typed.cacheKey());
}

TEST_F(FileIconTest, UnknownIdentifierTakesTheFallbackAndKeepsIt)
{
    const QIcon folder = fileIcon(entry(std::nullopt, true));
    // The identifier must not have been used earlier in this process, or an icon already kept for
    // it could answer instead of the folder's fallback.
    const QIcon first = fileIcon(entry("x-never/seen-before", true));
    EXPECT_EQ(first.cacheKey(), folder.cacheKey());
    // A later file with the same identifier gets what the first entry left, not the plain file's.
    const QIcon later = fileIcon(entry("x-never/seen-before", false));
    EXPECT_EQ(later.cacheKey(), first.cacheKey());
    EXPECT_NE(fileIcon(entry(std::nullopt, false)).cacheKey(), folder.cacheKey());
}

TEST_F(FileIconTest, OwnIconsFollowWhatTheTypeConformsTo)
{
    struct Case {
        const char* identifier;
        const char* icon;
    } cases[] = {
        {"dyn.ext.3fr", "image"}, {"image/jpeg", "image"},        {"video/mp4", "video"},     {"audio/mpeg", "audio"},
        {"text/plain", "text"},   {"application/zip", "archive"}, {"dyn.ext.qqq", "generic"},
    };
    for (const Case& c : cases) {
        const QIcon icon = fileIcon(entry(c.identifier, false));
        // A separately made QIcon has a cache key of its own even when it shows the same picture,
        // hence the comparison by pixels below.
        const QIcon own(QStringLiteral(":/fileicons/%1.svg").arg(QString::fromLatin1(c.icon)));
        ASSERT_FALSE(own.isNull()) << c.icon;
        EXPECT_EQ(picture(icon), picture(own)) << c.identifier;
    }
}

TEST_F(FileIconTest, TheVolumeFallsBackToTheFolder)
{
    const QIcon volume = fileIcon(entry(std::string(TypeRegistry::volumeIdentifier), true));
    EXPECT_EQ(picture(volume), picture(fileIcon(entry(std::nullopt, true))));
}

} // namespace
