// Settings as the file holds them after a hand edit: every numeric setting is read within its
// range, a value that is not finite as its default, and a folder that is relative or holds a NUL,
// or that the disk refuses (no folder, or one that cannot be written), as the default folder,
// which the Thumbnails pane says; nothing is made from a refused value.

#include "platform/Settings.h"
#include "support/CoordinatorHarness.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/settings/RefusedFolderNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/ThumbnailsPane.h"
#include "ui/window/OverviewRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

// A folder that refuses writes to whoever runs the test: without write permission, which root
// overrides, so for root also immutable where the file system and the test's capabilities allow.
// Writable again when it goes, so that the temporary folder can be removed.
class UnwritableFolder {
public:
    // The mode is tried first and tested with refuses(); the immutable flag is set only if writes
    // would still pass. Neither step has to succeed, so a test asks refuses() before it counts on
    // the folder being locked.
    explicit UnwritableFolder(const QString& path)
        : m_path(QFile::encodeName(path).toStdString())
    {
        QDir().mkpath(path);
        ::chmod(m_path.c_str(), 0555);
        if (refuses())
            return;
        m_immutable = setImmutable(true);
    }
    // The flag must go before the mode: Linux refuses chmod on an immutable folder, which would
    // then stay at 0555. m_immutable limits this to a flag that was set here.
    ~UnwritableFolder()
    {
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.c_str(), 0755);
    }
    // A copy going out of scope would unlock the folder while the other object still counts on it
    // being locked.
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // AT_EACCESS asks for the effective user, the one whose rights count when a file is created;
    // plain access() asks for the real one. Any failure counts as a refusal, a missing folder
    // included.
    bool refuses() const { return ::faccessat(AT_FDCWD, m_path.c_str(), W_OK, AT_EACCESS) != 0; }

private:
    // Reads the folder's flags, changes one bit and writes them back, so the other flags stay as
    // they were. False means nothing was changed: the folder did not open, the file system has no
    // such flags, or the process lacks the capability.
    bool setImmutable(bool on) const
    {
        // Opening for reading is enough for both ioctls, and mode 0555 still allows it.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string m_path;
    bool m_immutable = false;
};

// Adds only a way to put raw text under a key. Whether a test stores before or after start()
// matters: before, the coordinator already begins with the value.
class StoredSettingsTest : public CoordinatorFixture {
protected:
    // Stored as text, as the INI file holds whatever a person typed.
    void store(const QString& key, const QString& text) { m_settings->setValue(key, text); }
};

TEST_F(StoredSettingsTest, EveryNumericSettingIsReadWithinItsRangeAndNonFiniteValuesAsTheDefault)
{
    AppState& state = start();
    // A browser is built for each reading, after the value under test was stored, so a scale taken
    // over at construction is the current one.
    const auto browserScale = [&] { return DriveBrowser(state, Drive{}).scale(); };
    struct Reader {
        QString key;
        std::function<double()> read;
        // `lowest` and `highest` are what a finite value outside the range reads as, not always
        // the bounds themselves. For thumbsLimitGB -1 reads as 20, yet 1.2 stays 1.2 although it
        // is below 20.
        double byDefault, lowest, highest;
    };
    const std::vector<Reader> readers{
        {QStringLiteral("gridScale"), [&] { return OverviewRules::storedZoom(*m_settings, false); }, 1.0, 0.6, 1.6},
        {QStringLiteral("listScale"), [&] { return OverviewRules::storedZoom(*m_settings, true); }, 1.0, 0.7, 1.5},
        {QStringLiteral("browserScale"), browserScale, 1.0, 0.75, 1.6},
        // Any limit stays in force, however large; a negative one is none a person set.
        {QStringLiteral("thumbsLimitGB"), [&] { return ThumbnailSettings(*m_settings).limitGB(); }, 20, 20, 1e308},
    };
    struct Stored {
        QByteArray text;
        // Names the column of Reader that the text must read as. Only `itself` uses `value`.
        enum { byDefault, lowest, highest, itself } reads;
        double value = 0;
    };
    // Infinity and a huge finite number part ways here: for gridScale "inf" reads as the default
    // 1.0, while "1e308" is brought down to the highest, 1.6. Text that is no number reads as the
    // default too.
    const std::vector<Stored> values{
        {"nan", Stored::byDefault},  {"inf", Stored::byDefault},     {"-inf", Stored::byDefault},
        {"abc", Stored::byDefault},  {"-1e308", Stored::lowest},      {"-1", Stored::lowest},
        {"1e308", Stored::highest},  {"1.2", Stored::itself, 1.2},
    };
    for (const Reader& reader : readers) {
        for (const Stored& stored : values) {
            store(reader.key, QString::fromLatin1(stored.text));
            const double expected = stored.reads == Stored::byDefault ? reader.byDefault
                                    : stored.reads == Stored::lowest  ? reader.lowest
                                    : stored.reads == Stored::highest ? reader.highest
                                                                      : stored.value;
            EXPECT_DOUBLE_EQ(reader.read(), expected) << reader.key.toStdString() << "=" << stored.text.toStdString();
        }
    }
}

TEST_F(StoredSettingsTest, AFolderThatIsRelativeOrHoldsANulReadsAsTheDefaultAndNothingIsMadeFromIt)
{
    // The "absolute" case names this folder as well but only asks for directory(). The later
    // checks that it does not exist therefore also show that asking for the directory makes
    // nothing.
    const QString base = m_dir.filePath(QStringLiteral("chosen"));
    const std::string defaultFolder = catalogFolder() + "/Thumbnails";
    struct Case {
        const char* what;
        std::optional<QString> text;
        std::string folder;
        bool refused;
    };
    // Falling back and being refused are separate results: an absent or empty setting gives the
    // default folder too, but with `refused` false, since nobody chose a folder that had to be
    // turned down.
    const std::vector<Case> cases{
        {"absent", std::nullopt, defaultFolder, false},
        {"empty", QStringLiteral(""), defaultFolder, false},
        {"absolute", base, QFile::encodeName(base).toStdString(), false},
        {"relative", QStringLiteral("Thumbs"), defaultFolder, true},
        {"a NUL inside", base + QChar(u'\0') + QStringLiteral("/rest"), defaultFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text)
            store(QStringLiteral("thumbsLocation"), *c.text);
        else
            m_settings->remove(QStringLiteral("thumbsLocation"));
        EXPECT_EQ(m_settings->refusesFolder(QStringLiteral("thumbsLocation")), c.refused);
        ThumbnailLibrary library(*m_settings, catalogFolder());
        EXPECT_EQ(library.directory(), c.folder);
        if (c.refused) {
            // Opening a store gives the library a reason to make its folder. Without it the checks
            // below for absent folders would pass simply because nothing had been made yet.
            ASSERT_TRUE(library.store("V", true));
            library.forgetAllStores();
            // The part before the NUL, or the relative folder, was never made.
            EXPECT_FALSE(QFileInfo::exists(base));
            // A relative path would resolve against the working directory of the test program, so
            // that is where a wrongly made folder would turn up.
            EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Thumbs"))));
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(defaultFolder)));
        }
    }
}

// Each case goes the whole way: the setting, the library's placement, a store really opened there,
// then the pane's location row and note, which must agree with the placement.
TEST_F(StoredSettingsTest, AFolderTheDiskRefusesReadsAsTheDefaultAndThePaneSaysWhy)
{
    const std::string defaultFolder = catalogFolder() + "/Thumbnails";
    const QString file = m_dir.filePath(QStringLiteral("a file"));
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // The target is never made. A path that merely does not exist is accepted and made later, as
    // "writable/new/deeper" shows, so a dangling link has to be told apart from it.
    const QString link = m_dir.filePath(QStringLiteral("a link to nowhere"));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("gone")), link));
    const QString writable = m_dir.filePath(QStringLiteral("writable"));
    ASSERT_TRUE(QDir().mkpath(writable));
    UnwritableFolder locked(m_dir.filePath(QStringLiteral("locked")));
    const QString lockedPath = m_dir.filePath(QStringLiteral("locked"));

    using Problem = WritableFolder::Problem;
    struct Case {
        const char* what;
        QString folder;
        Problem problem;
        const char* says;
    };
    std::vector<Case> cases{
        {"a folder", writable, Problem::none, nullptr},
        {"a folder made when first needed", writable + QStringLiteral("/new/deeper"), Problem::none, nullptr},
        {"a regular file", file, Problem::notAFolder, "is not a folder"},
        {"a path under a regular file", file + QStringLiteral("/Thumbnails"), Problem::notAFolder, "is not a folder"},
        {"a link that leads nowhere", link, Problem::notAFolder, "is not a folder"},
    };
    // Without a folder that really refuses, these two cases would fail for the wrong reason, so
    // they are added only when the lock took hold.
    if (locked.refuses()) {
        cases.push_back({"a folder that cannot be written", lockedPath, Problem::cannotBeWritten, "cannot be written"});
        cases.push_back({"a folder to be made in one that cannot be written", lockedPath + QStringLiteral("/new"),
                         Problem::cannotBeWritten, "cannot be written"});
    }

    AppState& state = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.settings().setValue(QStringLiteral("thumbsLocation"), c.folder);
        const std::string chosen = QFile::encodeName(c.folder).toStdString();
        ThumbnailLibrary library(*m_settings, catalogFolder());
        // chosenDirectory() repeats what the settings name, even if refused, while
        // placement().folder is where stores go. For "a file" the first is that file's path and
        // the second the default folder.
        EXPECT_EQ(library.chosenDirectory(), chosen);
        const ThumbnailLibrary::Placement placement = library.placement();
        EXPECT_EQ(placement.refused, c.problem);
        EXPECT_EQ(placement.folder, c.problem == Problem::none ? chosen : defaultFolder);
        // A store opened now lies where the placement says, and nothing is made where it refused.
        ASSERT_TRUE(library.store("V", true));
        library.forgetAllStores();
        // Refused cases share the default folder, so the store is unlinked at the end of each
        // pass. Otherwise a store left by an earlier case could satisfy this check.
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(placement.folder + "/V.thumbs")));
        if (c.problem != Problem::none) {
            EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/V.thumbs")));
        }

        ThumbnailsPane pane(state);
        pane.refresh();
        // The placement reaches the pane some time after refresh(), so the row and the note are
        // read only once it is there.
        ASSERT_TRUE(waitUntil([&] { return pane.placement().has_value(); }));
        EXPECT_EQ(pane.locationRow()->detail()->text(), QFile::decodeName(QByteArray::fromStdString(placement.folder)));
        RefusedFolderNote* note = pane.refusedFolderNote();
        // isHidden() is used because the pane is never shown: isVisible() would be false for the
        // note whatever the pane decided.
        EXPECT_EQ(note->isHidden(), c.says == nullptr) << note->text().toStdString();
        if (c.says) {
            EXPECT_TRUE(note->text().contains(QLatin1String(c.says))) << note->text().toStdString();
            EXPECT_TRUE(note->text().contains(QStringLiteral("default folder"))) << note->text().toStdString();
        }
        ::unlink((placement.folder + "/V.thumbs").c_str());
    }
    // The skip comes last so that the other cases have run by then; a failure among them still
    // fails the test.
    if (!locked.refuses())
        GTEST_SKIP() << "no way here to make a folder that refuses this user (no write permission is "
                        "overridden, and the immutable flag cannot be set): its cases were left out";
}

// The stores of a refused folder lie in the default one: going back to it keeps them where they
// are, and a folder that cannot be written takes none of them.
TEST_F(StoredSettingsTest, MovesFromARefusedFolderKeepTheStoresAndNoneGoesWhereItCannotBeWritten)
{
    const QString file = m_dir.filePath(QStringLiteral("a file"));
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // Stored before start(), so the coordinator works with the refused folder from its beginning.
    store(QStringLiteral("thumbsLocation"), file);
    AppState& state = start();
    const QString kept = QString::fromStdString(thumbsFolder() + "/V.thumbs");
    ASSERT_TRUE(state.thumbnailLibrary().store("V", true));
    state.thumbnailLibrary().forgetAllStores();
    ASSERT_TRUE(QFileInfo::exists(kept));

    // The stores already lie in the folder they are moved to. A move that copied and then removed
    // the source would lose them here, hence the check on `kept` once the setting is gone.
    state.moveThumbnails(state.defaultThumbnailsFolder());
    ASSERT_TRUE(waitUntil([&] { return !m_settings->contains(QStringLiteral("thumbsLocation")); }));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(state.errorMessage().has_value());

    UnwritableFolder locked(m_dir.filePath(QStringLiteral("locked")));
    if (!locked.refuses())
        GTEST_SKIP() << "no way here to make a folder that refuses this user";
    state.moveThumbnails(QFile::encodeName(m_dir.filePath(QStringLiteral("locked"))).toStdString());
    ASSERT_TRUE(waitUntil([&] { return state.errorMessage().has_value(); }));
    EXPECT_TRUE(state.errorMessage()->startsWith(QStringLiteral("The thumbnails couldn't be moved: ")));
    // A failed move must not record its target: the setting was removed by the first move and has
    // to stay absent.
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocation")));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(StoredSettingsTest, TheThumbnailsPaneSaysThatTheStoredFolderCouldNotBeUsed)
{
    store(QStringLiteral("thumbsLocation"), QStringLiteral("Thumbs"));
    AppState& state = start();
    ThumbnailsPane pane(state);
    auto* note = pane.findChild<RefusedFolderNote*>();
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("couldn't be used")));

    // A folder chosen since: the note goes.
    state.settings().setValue(QStringLiteral("thumbsLocation"), m_dir.filePath(QStringLiteral("chosen")));
    // There is no wait here: the note must already be hidden when setValue() returns. The folder
    // does not exist yet, which is no ground for refusing it.
    EXPECT_TRUE(note->isHidden());
}

} // namespace
