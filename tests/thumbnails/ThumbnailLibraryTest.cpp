/*
 * Checks how a library finds, opens, keeps and removes one store file per key, and how it lists
 * the store files of a folder. The folder is worked out from the settings as they stand at the
 * call, so a test can change it under a living library. A store once opened is kept by its key and
 * handed out again until it is removed or all are forgotten.
 */
#include "thumbnails/ThumbnailLibrary.h"

#include "platform/Settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// lstat looks at a link itself, so a link whose target is missing still exists here. Any failure
// counts as absent.
bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

void writeFile(const std::string& path, std::size_t bytes)
{
    // The stream is a temporary and closes at the end of this statement, so the file has its full
    // size when the caller goes on.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

class ThumbnailLibraryTest : public testing::Test {
protected:
    std::string catalogFolder() const { return m_catalog.path().toStdString(); }
    std::string defaultFolder() const { return catalogFolder() + "/Thumbnails"; }

    // The order of these members matters: the settings file lies in m_config, and the library is
    // built from the settings and the catalog folder.
    QTemporaryDir m_catalog;
    QTemporaryDir m_config;
    Settings m_settings{m_config.filePath(QStringLiteral("settings.ini"))};
    ThumbnailLibrary m_library{m_settings, catalogFolder()};
};

TEST_F(ThumbnailLibraryTest, TheFolderIsTheSettingWhenNotEmptyElseThumbnailsInTheCatalogFolder)
{
    EXPECT_EQ(m_library.directory(), defaultFolder());
    // An empty value counts the same as no setting at all.
    m_settings.setValue(QStringLiteral("thumbsLocation"), QString());
    EXPECT_EQ(m_library.directory(), defaultFolder());
    // Not made yet, and it can be: it is the folder.
    const QString elsewhere = m_config.filePath(QStringLiteral("elsewhere/Thumbs"));
    m_settings.setValue(QStringLiteral("thumbsLocation"), elsewhere);
    EXPECT_EQ(m_library.directory(), elsewhere.toStdString());
}

TEST_F(ThumbnailLibraryTest, CreateOffFindsNothingAndCreatesNothing)
{
    EXPECT_EQ(m_library.store("UUID-1", false), nullptr);
    // Asking with create off must leave no trace on the disk, not even the folder.
    EXPECT_FALSE(exists(defaultFolder()));
}

TEST_F(ThumbnailLibraryTest, CreateOnMakesTheFolderAndAnEmptyStoreKeptForLaterCalls)
{
    const auto store = m_library.store("UUID-1", true);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), defaultFolder() + "/UUID-1.thumbs");
    EXPECT_TRUE(store->all().empty());
    // Kept: the same object, without looking at the file again.
    std::filesystem::remove(store->path());
    // With the file gone and create off, a search on the disk would give null, so the pointer can
    // only come from what the library kept.
    EXPECT_EQ(m_library.store("UUID-1", false), store);
}

TEST_F(ThumbnailLibraryTest, AnExistingFileIsOpenedWithCreateOff)
{
    m_library.store("UUID-1", true)->insert({{MediaFile{"a.jpg", "a.jpg", 1, 2, MediaKind::photo}, 128, "A"}});
    // A second library has kept nothing yet, so it can learn of the store only from the file.
    ThumbnailLibrary fresh(m_settings, catalogFolder());
    const auto store = fresh.store("UUID-1", false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->all().size(), 1u);
}

TEST_F(ThumbnailLibraryTest, SlashesInTheKeyBecomeUnderscoresInTheNameOnly)
{
    const auto store = m_library.store("name:a/b:100", true);
    ASSERT_NE(store, nullptr);
    // Left as it is, the slash would turn the first part of the key into a subfolder.
    EXPECT_EQ(store->path(), defaultFolder() + "/name:a_b:100.thumbs");
    EXPECT_EQ(m_library.store("name:a/b:100", false), store);
    // The listing sees only file names and so answers with the underscore form, while store()
    // still takes the key with its slash.
    EXPECT_EQ(ThumbnailLibrary::storeFiles(defaultFolder()).count("name:a_b:100"), 1u);
}

TEST_F(ThumbnailLibraryTest, ANonUtf8KeyKeepsItsBytesFromStoreToListingToRemoval)
{
    // These bytes are not valid UTF-8. A detour through QString would replace them, and the name
    // on the disk would no longer match the key.
    const std::string key = "name:Fotos \xe4\xff:64000000000";
    ASSERT_NE(m_library.store(key, true), nullptr);
    const auto files = ThumbnailLibrary::storeFiles(defaultFolder());
    ASSERT_EQ(files.count(key), 1u);
    EXPECT_TRUE(exists(files.at(key)));
    m_library.removeStore(key);
    EXPECT_FALSE(exists(files.at(key)));
}

TEST_F(ThumbnailLibraryTest, AKeyWithANulOpensNothing)
{
    // The length of 10 is needed because a plain literal would end at the NUL. Passed to the
    // system as a C string, such a name would be cut short at name:a.
    EXPECT_EQ(m_library.store(std::string("name:a\0b:1", 10), true), nullptr);
    EXPECT_EQ(m_library.store("", true), nullptr);
    EXPECT_TRUE(ThumbnailLibrary::storeFiles(defaultFolder()).empty());
}

TEST_F(ThumbnailLibraryTest, AStoreThatCannotBeOpenedIsAbsentAndTriedAgainNextTime)
{
    // A folder where the store's file would be: no store can be opened there.
    const QString blocker = QString::fromStdString(defaultFolder() + "/UUID-1.thumbs");
    ASSERT_TRUE(QDir().mkpath(blocker));
    EXPECT_EQ(m_library.store("UUID-1", true), nullptr);
    ASSERT_TRUE(QDir().rmdir(blocker));
    // The failed attempt was not remembered: once the folder is out of the way, the same library
    // opens the store.
    EXPECT_NE(m_library.store("UUID-1", true), nullptr);
}

TEST_F(ThumbnailLibraryTest, RemovalForgetsTheStoreAndDeletesItsFileAndALeftoverJournal)
{
    const auto store = m_library.store("UUID-1", true);
    store->insert({{MediaFile{"a.jpg", "a.jpg", 1, 2, MediaKind::photo}, 128, "A"}});
    const std::string path = store->path();
    // What a crash in the middle of a write leaves beside the store.
    writeFile(path + "-journal", 512);
    // The test still holds the store while its file is deleted. On POSIX systems the data of an
    // open file lives on until the last user closes it.
    m_library.removeStore("UUID-1");
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(path + "-journal"));
    // A user still holding the old store keeps it working until letting go.
    EXPECT_EQ(store->all().size(), 1u);
    const auto fresh = m_library.store("UUID-1", true);
    ASSERT_NE(fresh, nullptr);
    // The old store is still held, so its address cannot be used again and the comparison really
    // tells two objects apart.
    EXPECT_NE(fresh, store);
    EXPECT_TRUE(fresh->all().empty());
}

TEST_F(ThumbnailLibraryTest, RemovingAStoreThatWasNeverMadeDoesNothing)
{
    EXPECT_NO_FATAL_FAILURE(m_library.removeStore("never"));
    EXPECT_FALSE(exists(defaultFolder()));
}

TEST_F(ThumbnailLibraryTest, ForgettingAllStoresReopensThemFromTheFolderInForce)
{
    const auto first = m_library.store("UUID-1", true);
    m_library.forgetAllStores();
    m_settings.setValue(QStringLiteral("thumbsLocation"), QString::fromStdString(catalogFolder() + "/Moved"));
    // The new folder holds no store yet, so null shows that neither the kept object nor the file
    // in the old folder is used.
    EXPECT_EQ(m_library.store("UUID-1", false), nullptr);
    const auto second = m_library.store("UUID-1", true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->path(), catalogFolder() + "/Moved/UUID-1.thumbs");
}

TEST(ThumbnailStoreListing, OnlyStoreFilesDirectlyInTheFolderCount)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    enum class Kind { file, folder, link };
    struct Case {
        std::string name;
        Kind kind;
        // Plain files that must not count have 1000 bytes, so that one included by mistake shows
        // in the sum as well.
        std::size_t bytes;
        std::optional<std::string> base; // absent: not a store file
    };
    // The entries are made in this order, so sub has to come before the file inside it. The suffix
    // is matched with its case, a name of nothing but the suffix is refused, and a leading dot or
    // a dot in the middle does no harm.
    const std::vector<Case> cases = {
        {"A.thumbs", Kind::file, 100, "A"},
        {"A.thumbs-journal", Kind::file, 1000, std::nullopt},
        {"x.THUMBS", Kind::file, 1000, std::nullopt},
        {"x.thumbs.bak", Kind::file, 1000, std::nullopt},
        {".hidden.thumbs", Kind::file, 20, ".hidden"},
        {"my.drive.thumbs", Kind::file, 3, "my.drive"},
        {"name:\xff\xfe:100.thumbs", Kind::file, 4, "name:\xff\xfe:100"},
        {".thumbs", Kind::file, 1000, std::nullopt},
        {"folder.thumbs", Kind::folder, 0, std::nullopt},
        {"link.thumbs", Kind::link, 0, std::nullopt},
        {"sub", Kind::folder, 0, std::nullopt},
        {"sub/inner.thumbs", Kind::file, 1000, std::nullopt},
    };
    std::map<std::string, std::string> expected;
    int64_t expectedBytes = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        switch (c.kind) {
        case Kind::file:
            writeFile(path, c.bytes);
            break;
        case Kind::folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << c.name;
            break;
        case Kind::link:
            // The target is a real store file of 100 bytes, so following the link would add a
            // second entry and count those bytes twice.
            ASSERT_EQ(::symlink((folder + "/A.thumbs").c_str(), path.c_str()), 0);
            break;
        }
        if (c.base) {
            expected.emplace(*c.base, path);
            expectedBytes += int64_t(c.bytes);
        }
    }
    EXPECT_EQ(ThumbnailLibrary::storeFiles(folder), expected);
    // 100 + 20 + 3 + 4 = 127 bytes: the journal beside A.thumbs is left out.
    EXPECT_EQ(ThumbnailLibrary::bytesUsed(folder), expectedBytes);

    EXPECT_TRUE(ThumbnailLibrary::storeFiles(folder + "/missing").empty());
    EXPECT_EQ(ThumbnailLibrary::bytesUsed(folder + "/missing"), 0);
}

} // namespace
