#include "BrowserFixture.h"

#include "catalog/Fnv1a.h"
#include "catalog/IsolatedName.h"
#include "platform/TypeRegistry.h"
#include "support/OpenFiles.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A connected card whose mount point is a real folder, with a real thumbnail store. On the
// volume: DCIM/a.jpg (a file), DCIM/b.jpg (a FIFO), DCIM/100CANON/c.jpg (a link to a file outside
// the volume); notes.txt was deleted after the scan. Stored thumbnails: b.jpg, c.jpg, notes.txt.
class QuickLookResolveTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mount = m_mount.path().toStdString();
        ASSERT_TRUE(QDir().mkpath(m_mount.filePath(QStringLiteral("DCIM/100CANON"))));
        writeFile(m_mount.filePath(QStringLiteral("DCIM/a.jpg")), "live bytes");
        writeFile(m_mount.filePath(QStringLiteral("DCIM/clip.mov")), "movie");
        ASSERT_EQ(::mkfifo((mount + "/DCIM/b.jpg").c_str(), 0600), 0);
        writeFile(m_outside.filePath(QStringLiteral("secret.jpg")), "outside");
        ASSERT_TRUE(QFile::link(m_outside.filePath(QStringLiteral("secret.jpg")),
                                m_mount.filePath(QStringLiteral("DCIM/100CANON/c.jpg"))));
        build(true, mount);
        uuid = drive().volumeUUID;
        m_state->thumbnailLibrary().store(uuid, true)->insert({
            {MediaFile{"DCIM/b.jpg", "b.jpg", 1, 2, MediaKind::photo}, 128, "stored b"},
            {MediaFile{"DCIM/100CANON/c.jpg", "c.jpg", 1, 2, MediaKind::photo}, 128, "stored c"},
            {MediaFile{"notes.txt", "notes.txt", 1, 2, MediaKind::photo}, 128, "stored notes"},
            {MediaFile{"DCIM/clip.mov", "clip.mov", 1, 2, MediaKind::video}, 128, "stored clip"},
        });
        quickLook = std::make_unique<QuickLook>(m_state.get(), &window);
        quickLook->setBeeper([this] { ++beeps; });
        QObject::connect(quickLook->panel(), &QWidget::windowTitleChanged, quickLook.get(),
                         [this](const QString& title) { shownTitles.push_back(title); });
    }
    void TearDown() override
    {
        quickLook->toggle(std::nullopt); // drops a pending answer or closes the panel
        quickLook.reset();
        qunsetenv("XDG_RUNTIME_DIR");
        BrowserFixture::TearDown();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QuickLook::Item item(const std::string& path, bool connected = true, bool folder = false) const
    {
        return QuickLook::Item{std::nullopt, QString::fromStdString(path),
                               QuickLook::Archived{uuid, path, connected ? std::optional(mount) : std::nullopt,
                                                   folder, TypeRegistry::shared().identifierForFileName(path)}};
    }

    // Every answer under way has come back and been handled (or dropped): what a late one would
    // change has happened by now.
    void answersDelivered()
    {
        ASSERT_TRUE(waitUntil([&] { return m_state->tasks().runningBodies() == 0; }));
        settle();
    }

    QByteArray read(const FileDescriptor& fd)
    {
        char buffer[64];
        const ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, 0);
        return n < 0 ? QByteArray() : QByteArray(buffer, int(n));
    }

    QTemporaryDir m_runtime, m_mount, m_outside;
    std::string mount, uuid;
    int beeps = 0;
    std::vector<QString> shownTitles;
    QWidget window;
    std::unique_ptr<QuickLook> quickLook;
};

TEST_F(QuickLookResolveTest, FindsTheLiveFileElseTheStoredThumbnail)
{
    struct Case {
        const char* path;
        bool connected;
        bool folder;
        const char* live;   // the live file's bytes, or null
        const char* stored; // the stored thumbnail, or null
        bool isFolder;
        bool none;
    };
    const Case cases[] = {
        {"DCIM/a.jpg", true, false, "live bytes", nullptr, false, false},
        // A live video: the panel draws its stored thumbnail.
        {"DCIM/clip.mov", true, false, "movie", "stored clip", false, false},
        // Deleted after the scan.
        {"notes.txt", true, false, nullptr, "stored notes", false, false},
        {"notes.txt", false, false, nullptr, "stored notes", false, false},
        // A FIFO is never opened: the thumbnail, at once.
        {"DCIM/b.jpg", true, false, nullptr, "stored b", false, false},
        // A link is not followed, even to a file.
        {"DCIM/100CANON/c.jpg", true, false, nullptr, "stored c", false, false},
        {"DCIM", true, true, nullptr, nullptr, true, false},
        {"DCIM", false, true, nullptr, nullptr, false, true},
        // A file without stored thumbnail.
        {"DCIM/a.jpg", false, false, nullptr, nullptr, false, true},
        // Nothing there and no row.
        {"DCIM/gone.jpg", true, false, nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.connected ? " connected" : " offline"));
        const std::optional<QuickLook::Preview> p =
            QuickLook::resolve(item(c.path, c.connected, c.folder), &m_state->thumbnailLibrary());
        ASSERT_EQ(p.has_value(), !c.none);
        if (c.none)
            continue;
        EXPECT_EQ(p->title, QString::fromUtf8(c.path));
        EXPECT_EQ(p->folder, c.isFolder);
        ASSERT_EQ(p->liveFile != nullptr, c.live != nullptr);
        if (c.live) {
            EXPECT_EQ(read(*p->liveFile), QByteArray(c.live));
        }
        ASSERT_EQ(p->stored.has_value(), c.stored != nullptr);
        if (!c.stored)
            continue;
        EXPECT_EQ(*p->stored, QByteArray(c.stored));
        if (c.live)
            continue;
        QFile file(p->storedFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(c.stored));
    }
    QFile secret(m_outside.filePath(QStringLiteral("secret.jpg")));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), QByteArray("outside"));
}

TEST_F(QuickLookResolveTest, TheBrowsersItemsTouchNoFileAndAnOfflineFolderHasNone)
{
    std::unique_ptr<DriveBrowser> b = browser();
    b->appearLoad();
    ASSERT_TRUE(settled(*b));
    const std::optional<QuickLook::Item> folder = QuickLook::itemFor(*b, *b->entry(dcim));
    ASSERT_TRUE(folder && folder->archived);
    EXPECT_EQ(folder->archived->path, "DCIM");
    EXPECT_EQ(folder->archived->liveRoot, mount);
    EXPECT_TRUE(folder->archived->isFolder);
    EXPECT_EQ(folder->previewItemURL, std::nullopt);
    EXPECT_EQ(folder->previewItemTitle, isolatedName(std::string("DCIM")));

    m_watcher.unmount(mount);
    EXPECT_TRUE(waitUntil([&] { return !b->isConnected(); }));
    EXPECT_EQ(QuickLook::itemFor(*b, *b->entry(dcim)), std::nullopt);
    const std::optional<QuickLook::Item> notes = QuickLook::itemFor(*b, *b->entry(this->notes));
    ASSERT_TRUE(notes && notes->archived);
    EXPECT_EQ(notes->archived->liveRoot, std::nullopt);
    EXPECT_EQ(notes->archived->path, "notes.txt");
}

TEST_F(QuickLookResolveTest, TemporaryFilesAreNamedByDriveAndPathAndWrittenOncePerRun)
{
    const QString name = QuickLook::previewFileName(uuid, "notes.txt");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%016llx.heic",
                  static_cast<unsigned long long>(fnv1a64(uuid + "/notes.txt")));
    EXPECT_EQ(name, QString::fromLatin1(expected));
    EXPECT_NE(QuickLook::previewFileName("uuid-other", "notes.txt"), name);

    // The same path on a second drive gives a second file.
    m_state->thumbnailLibrary().store("uuid-other", true)->insert(
        {{MediaFile{"notes.txt", "notes.txt", 1, 2, MediaKind::photo}, 128, "other notes"}});
    QuickLook::Item other = item("notes.txt", false);
    other.archived->volumeUUID = "uuid-other";
    const auto first = QuickLook::resolve(item("notes.txt", false), &m_state->thumbnailLibrary());
    const auto second = QuickLook::resolve(other, &m_state->thumbnailLibrary());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->storedFile, second->storedFile);
    EXPECT_EQ(QFileInfo(first->storedFile).absolutePath(), QuickLook::previewFolder());

    // Twice on one drive: one write, even when the thumbnail was made again meanwhile.
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(first->storedFile).constData(), &before), 0);
    m_state->thumbnailLibrary().store(uuid, false)->insert(
        {{MediaFile{"notes.txt", "notes.txt", 1, 2, MediaKind::photo}, 128, "remade"}});
    const auto again = QuickLook::resolve(item("notes.txt", false), &m_state->thumbnailLibrary());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->storedFile, first->storedFile);
    struct stat after { };
    ASSERT_EQ(::stat(QFile::encodeName(again->storedFile).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    QFile file(again->storedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("stored notes"));

    struct stat folder { };
    ASSERT_EQ(::lstat(QFile::encodeName(QuickLook::previewFolder()).constData(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(QuickLookResolveTest, APlantedLinkIsRemovedAndItsTargetLeftAlone)
{
    QTemporaryDir target;
    writeFile(target.filePath(QStringLiteral("keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(target.path(), QuickLook::previewFolder()));
    const auto p = QuickLook::resolve(item("notes.txt", false), &m_state->thumbnailLibrary());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->storedFile.isEmpty());
    EXPECT_FALSE(QFileInfo(QuickLook::previewFolder()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("keep.txt"))));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(QuickLookResolveTest, ToggleAndUpdateFollowTheLatestAnswer)
{
    // Nothing to show beeps, counted.
    quickLook->toggle(item("DCIM/a.jpg", false));
    ASSERT_TRUE(waitUntil([&] { return !quickLook->isResolving(); }));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(quickLook->isPanelVisible());
    quickLook->toggle(std::nullopt);
    EXPECT_EQ(beeps, 2);

    // Hidden: update stores nothing.
    quickLook->update(item("notes.txt"));
    EXPECT_FALSE(quickLook->isResolving());
    EXPECT_TRUE(shownTitles.empty());

    quickLook->toggle(item("DCIM/a.jpg"));
    ASSERT_TRUE(waitUntil([&] { return quickLook->isPanelVisible(); }));
    EXPECT_EQ(shownTitles.size(), 1u);
    // Drawn, the live file is let go of.
    ASSERT_TRUE(waitUntil([&] { return !quickLook->panel()->isDecoding(); }));
    EXPECT_EQ(openFilesUnder(mount), std::vector<std::string>{});

    // The same identity: nothing reloads, the title stays.
    QuickLook::Item renamed = item("DCIM/a.jpg");
    renamed.previewItemTitle = QStringLiteral("other title");
    quickLook->update(renamed);
    EXPECT_FALSE(quickLook->isResolving());
    EXPECT_EQ(quickLook->item()->previewItemTitle, QStringLiteral("DCIM/a.jpg"));

    // A slow answer (the store held by a thumbnail batch) overtaken by a newer selection is dropped.
    const std::shared_ptr<ThumbnailStore> store = m_state->thumbnailLibrary().store(uuid, false);
    {
        const ThumbnailStore::Guard held = store->lock();
        quickLook->update(item("notes.txt"));
        // Its answer cannot come while the store is held: it is still awaited when overtaken.
        EXPECT_TRUE(quickLook->isResolving());
        quickLook->update(item("DCIM", true, true));
        ASSERT_TRUE(waitUntil([&] { return shownTitles.size() == 2; }));
        EXPECT_EQ(quickLook->item()->archived->path, "DCIM");
    }
    answersDelivered();
    EXPECT_EQ(quickLook->item()->archived->path, "DCIM");
    EXPECT_EQ(shownTitles.size(), 2u);

    // Answered with nothing: the panel closes.
    quickLook->update(item("DCIM/gone.jpg"));
    ASSERT_TRUE(waitUntil([&] { return !quickLook->isPanelVisible(); }));

    // Visible: toggle closes without looking at the item.
    quickLook->toggle(item("DCIM/a.jpg"));
    ASSERT_TRUE(waitUntil([&] { return quickLook->isPanelVisible(); }));
    quickLook->toggle(item("DCIM/gone.jpg"));
    EXPECT_FALSE(quickLook->isPanelVisible());
    EXPECT_FALSE(quickLook->isResolving());
    EXPECT_EQ(beeps, 2);

    // A toggle while an answer is pending drops it: nothing opens, nothing beeps.
    {
        const ThumbnailStore::Guard held = store->lock();
        quickLook->toggle(item("notes.txt", false));
        EXPECT_TRUE(quickLook->isResolving());
        quickLook->toggle(item("notes.txt", false));
        EXPECT_FALSE(quickLook->isResolving());
    }
    answersDelivered();
    EXPECT_FALSE(quickLook->isPanelVisible());
    EXPECT_EQ(beeps, 2);
}

} // namespace
